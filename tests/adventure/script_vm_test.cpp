/*
 * Assembles small scripts from text or raw bytes, runs them in a script machine whose host
 * commands are recorded, and compares the recorded commands, arguments and debug reports with what
 * is expected. A test first loads the bytes, which also jumps to an entry label, and then calls
 * Run. Run returns 1 when a host command has been handled and 0 when the script has ended, so a
 * test can look at the recorded calls between two commands. The fixture turns on the capture of
 * debug output before each test, and the tests of damaged scripts read their reports from it.
 */
#include "adventure/script/script_vm.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::AssembleScript;
using testsupport::AssembleScriptBytes;

struct Call {
  int32_t command;
  std::vector<std::string> args;  // "12:value" or "11:text"
};

// Records every host command with its arguments; answers with command x 10.
class RecordingVM : public ScriptVM {
 public:
  int32_t HandleCommand(int32_t command) override {
    Call c{command, {}};
    // The count comes from the test, not from the instruction, so a test sets it before the Run
    // whose arguments it wants to see.
    for (int i = 0; i < argsToRecord; ++i) {
      const ScriptCell& a = Arg(i);
      // A string is recorded with its numeric value too: "two" becomes "11:two:-1", while the
      // integer 7 becomes "12:7".
      c.args.push_back(a.type == kCellString ? "11:" + std::string(a.text) + ":" + std::to_string(a.value)
                                             : std::to_string(a.type) + ":" + std::to_string(a.value));
    }
    calls.push_back(c);
    // The answer lands on the script's stack as the command's result, so a later command can show
    // it: host 5 leaves 50, which host 6 then receives.
    return command * 10;
  }
  std::vector<Call> calls;
  int argsToRecord = 0;
};

class ScriptVMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
  }
  void TearDown() override { plat::debugcapture::Enable(false); }

  bool Load(const std::vector<uint8_t>& bytes, int32_t entry = 0) {
    // The bytes are copied into the fixture before the stream gets a pointer to them, so the
    // memory outlives this call even when the caller passed a temporary.
    bytes_ = bytes;
    FileStream s;
    s.OpenMemory(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
    // False means either that the bytes were rejected or that the entry label is not defined;
    // tests that must tell these apart look at Current() or the report.
    if (!vm.StartStream(s)) return false;
    return vm.JumpToLabel(entry);
  }
  bool Load(const char* source, int32_t entry = 0) { return Load(AssembleScriptBytes(source), entry); }
  // Runs to the end; the commands seen.
  std::string RunAll() {
    std::string seen;
    // calls.back() is read only after Run has returned 1, when a command has just been recorded.
    // The guard ends a script that issues commands forever after 100 of them, but it cannot stop a
    // loop that contains no host command.
    for (int guard = 0; guard < 100 && vm.Run() == 1; ++guard) seen += std::to_string(vm.calls.back().command) + " ";
    return seen;
  }
  // The single argument of the next host command 1.
  int32_t Result() {
    // This setting stays at 1 after the call, so a test that goes on with other commands sets it
    // again.
    vm.argsToRecord = 1;
    EXPECT_EQ(vm.Run(), 1);
    EXPECT_EQ(vm.calls.back().command, 1);
    const ScriptCell& a = vm.Arg(0);
    EXPECT_EQ(a.type, static_cast<uint32_t>(kCellInteger));
    return a.value;
  }

  RecordingVM vm;
  std::vector<uint8_t> bytes_;
};

// a is pushed first and b second; the cases for "not" push a alone and leave b unused.
struct OpCase {
  const char* op;
  int32_t a, b, want;
};

TEST_F(ScriptVMTest, OperatorsTakeTheirOperandsInPushOrder) {
  // Results wrap at 32 bits, so INT_MAX + 1 is INT_MIN. Division truncates toward zero (-7 / 2 is
  // -3, remainder -1), and a zero divisor gives 0. INT_MIN / -1 must give INT_MIN, a case that
  // plain C++ division leaves undefined. Shift counts are taken modulo 32, so 1 shifted left by 33
  // is 2, and shr keeps the sign.
  const OpCase cases[] = {
      {"sub", 10, 3, 7},          {"sub2", 3, 10, -7},           {"add", INT_MAX, 1, INT_MIN},
      {"mul", 65536, 65536, 0},   {"mul", -3, 7, -21},           {"div", 7, 2, 3},
      {"div", -7, 2, -3},         {"div", INT_MIN, -1, INT_MIN}, {"div", 5, 0, 0},
      {"mod", -7, 2, -1},         {"mod", 7, -2, 1},             {"mod", INT_MIN, -1, 0},
      {"mod", 5, 0, 0},           {"shl", 1, 33, 2},             {"shl", -1, 31, INT_MIN},
      {"shl", 0x40000000, 1, INT_MIN}, {"shr", -8, 1, -4},       {"shr", -8, 33, -4},
      {"shr", INT_MIN, 31, -1},   {"lt", -1, 0, 1},              {"lt", 0, -1, 0},
      {"le", 3, 3, 1},            {"gt", 0, -1, 1},              {"ge", -2, -1, 0},
      {"eq", 4, 4, 1},            {"ne", 4, 4, 0},               {"and", 12, 10, 8},
      {"and2", 12, 10, 8},        {"xor", 12, 10, 6},            {"or", 12, 10, 14},
      {"or2", 12, 10, 14},
  };
  for (const OpCase& c : cases) {
    std::string src = "@0:\n push " + std::to_string(c.a) + "\n push " + std::to_string(c.b) + "\n " + c.op +
                      "\n host 1 1\n end\n";
    ASSERT_TRUE(Load(src.c_str())) << c.op;
    EXPECT_EQ(Result(), c.want) << c.op << " " << c.a << " " << c.b;
  }
  // This is logical negation, not bitwise: 0 becomes 1, and 5 and INT_MIN both become 0.
  const OpCase nots[] = {{"not", 0, 0, 1}, {"not", 5, 0, 0}, {"not", INT_MIN, 0, 0}};
  for (const OpCase& c : nots) {
    std::string src = "@0:\n push " + std::to_string(c.a) + "\n not\n host 1 1\n";
    ASSERT_TRUE(Load(src.c_str()));
    EXPECT_EQ(Result(), c.want);
  }
}

TEST_F(ScriptVMTest, ConditionalJumpsOnABadCell) {
  // A string or the global reference -1 has the value -1 (reported): opcode 7
  // jumps on it and opcode 6 does not.
  const char* bad[] = {"push \"text\"", "push -1\n global"};
  for (const char* cell : bad) {
    for (const char* jump : {"jz", "jnz"}) {
      // Falling through reaches host 2 and the end, while jumping reaches host 3, so the one
      // command seen tells which way the jump went. As -1 is not zero, jz falls through and jnz
      // jumps.
      std::string src = std::string("@0:\n ") + cell + "\n " + jump + " taken\n host 2 0\n end\ntaken:\n host 3 0\n";
      ASSERT_TRUE(Load(src.c_str()));
      EXPECT_EQ(RunAll(), std::string(jump) == "jz" ? "2 " : "3 ") << cell << " " << jump;
    }
  }
}

TEST_F(ScriptVMTest, VariablesAndReferences) {
  // The globals are reached through a free function and not through the machine, so the test sets
  // its own start value. Index 64 is accepted, while 65 is reported as bad in
  // MalformedScriptsEndWithAReport.
  ScriptGlobals()[64] = 0;
  ASSERT_TRUE(Load(R"(
    .locals 3
    @0:
      local 1
      push 41
      assign          ; local 1 := 41
      local 1
      inc             ; 42
      push 64
      global
      push -5
      assign          ; global 64 := -5
      push 64
      global
      dec             ; -6
      local 2
      local 1         ; a reference pushes its current value into a computation
      push 2
      mul
      assign          ; local 2 := 84
      local 1
      push 64
      global
      local 2
      host 1 3
  )"));
  vm.argsToRecord = 3;
  ASSERT_EQ(vm.Run(), 1);
  // The script pushes references, but the command receives plain integers with their current
  // values: 41 + 1 = 42, -5 - 1 = -6 and 42 * 2 = 84.
  EXPECT_EQ(vm.calls.back().args, (std::vector<std::string>{"12:42", "12:-6", "12:84"}));
  EXPECT_EQ(ScriptGlobals()[64], -6);
}

TEST_F(ScriptVMTest, HostCommandArgumentsAndResult) {
  ASSERT_TRUE(Load(R"(
    .locals 1
    @0:
      local 0
      push 7
      assign
      push 1
      push "two"
      local 0
      host 5 3        ; arguments in push order
      host 6 1        ; the result of command 5 is still on the stack
      clear
      host 7 0        ; no arguments, still a result
      host 8 1
      op 38 0         ; not an instruction: command -986, Run goes on
      host 9 0
  )"));
  vm.argsToRecord = 3;
  ASSERT_EQ(vm.Run(), 1);
  EXPECT_EQ(vm.calls.back().command, 5);
  EXPECT_EQ(vm.calls.back().args, (std::vector<std::string>{"12:1", "11:two:-1", "12:7"}));
  vm.argsToRecord = 1;
  ASSERT_EQ(vm.Run(), 1);
  EXPECT_EQ(vm.calls.back().args[0], "12:50");
  ASSERT_EQ(vm.Run(), 1);
  EXPECT_EQ(vm.calls.back().command, 7);
  ASSERT_EQ(vm.Run(), 1);
  EXPECT_EQ(vm.calls.back().args[0], "12:70");
  vm.argsToRecord = 0;
  // One Run covers two commands here: -986, from the unknown opcode, reaches HandleCommand without
  // stopping the run, and host 9 then does stop it. That makes six calls in all.
  ASSERT_EQ(vm.Run(), 1);
  ASSERT_EQ(vm.calls.size(), 6u);
  EXPECT_EQ(vm.calls[4].command, 38 - 1024);
  EXPECT_EQ(vm.calls[5].command, 9);
  // The script has no end instruction; running off its last byte ends it just the same, and it
  // stays ended.
  EXPECT_EQ(vm.Run(), 0);
  EXPECT_EQ(vm.Run(), 0);
}

TEST_F(ScriptVMTest, CallAndReturn) {
  // The table has room for labels 0 to 3, so label 3 is in range but has no position. The first
  // call goes to label 2, and ret comes back to host 3; the second call ends the script before
  // host 99.
  ASSERT_TRUE(Load(R"(
    .labels 4
    @0:
      host 1 0
      push @2
      call
      host 3 0
      push @3
      call              ; an undefined label ends the script
      host 99 0
    @2:
      host 2 0
      ret
  )", 0));
  EXPECT_EQ(RunAll(), "1 2 3 ");
  EXPECT_EQ(vm.Current()->status, -1);
}

TEST_F(ScriptVMTest, StatusAndLabels) {
  ASSERT_TRUE(Load(".labels 3\n@1:\n host 1 0\n", 1));
  EXPECT_EQ(vm.Current()->status, 1);
  EXPECT_EQ(RunAll(), "1 ");
  EXPECT_EQ(vm.Run(), 0);  // stays ended until the next jump
  EXPECT_TRUE(vm.JumpToLabel(1));
  EXPECT_EQ(RunAll(), "1 ");
  // A failed jump also ends the current script, so the status becomes -1 and Run has nothing to
  // do. Label 0 lies inside the table without being defined, whereas 3 and -1 lie outside it.
  EXPECT_FALSE(vm.JumpToLabel(0));  // undefined
  EXPECT_EQ(vm.Current()->status, -1);
  EXPECT_EQ(vm.Run(), 0);
  EXPECT_FALSE(vm.JumpToLabel(3));
  EXPECT_FALSE(vm.JumpToLabel(-1));
}

class ScriptFilesTest : public ScriptVMTest {
 protected:
  // Built with the fixture, before SetUp, and destroyed after TearDown, so it lasts for the whole
  // test body.
  testsupport::TempFolder dir_{true};
};

TEST_F(ScriptFilesTest, NestedCallScriptResumesAfterTheName) {
  testsupport::PacWriter w(1);
  // The script asks for "SUB.bin" and the test for "main.bin", while the archive holds "Sub.bin"
  // and "Main.bin": names are matched without regard to case.
  w.Add("Main.bin", AssembleScriptBytes(R"(
    @0:
      host 1 0
      callscript "SUB.bin"
      host 4 0
      callscript "Missing.bin"   ; cannot be opened: goes on after the name
      host 5 0
  )"));
  // There is no label here because a called script starts at the beginning of its code, not at
  // label 0.
  w.Add("Sub.bin", AssembleScriptBytes(R"(
      host 2 0
      callscript "Deep.bin"
      host 3 0
  )"));
  // This one issues no command and simply runs out, which must bring control back to Sub.bin, two
  // levels deep.
  w.Add("Deep.bin", AssembleScriptBytes(" push 9\n"));
  ASSERT_TRUE(w.WriteTo("Adv.pac"));
  PacArchive pac;
  ASSERT_TRUE(pac.AddPac("Adv.pac"));
  ASSERT_TRUE(vm.StartScript(&pac, "main.bin"));
  ASSERT_TRUE(vm.JumpToLabel(0));
  EXPECT_EQ(RunAll(), "1 2 3 4 5 ");
  EXPECT_EQ(vm.SavedFrameCount(), 0u);
  EXPECT_EQ(vm.Run(), 0);

  // A script that cannot be opened leaves the frames as they were.
  EXPECT_FALSE(vm.StartScript(&pac, "Nothing.bin"));
  ASSERT_NE(vm.Current(), nullptr);
  // The name keeps the spelling given to StartScript, not the one stored in the archive.
  EXPECT_EQ(vm.Current()->name, "main.bin");
  // Plain files when there is no archive.
  auto plain = AssembleScriptBytes("@0:\n host 7 0\n");
  ASSERT_TRUE(plat::fs::AtomicReplace("Plain.bin", plain.data(), plain.size()));
  ASSERT_TRUE(vm.StartScript(nullptr, "plain.BIN"));
  ASSERT_TRUE(vm.JumpToLabel(0));
  EXPECT_EQ(RunAll(), "7 ");
  // A name from a script never leaves the game folder.
  auto escape = AssembleScriptBytes("@0:\n callscript \"../Plain.bin\"\n callscript \"/tmp/x.bin\"\n host 8 0\n");
  ASSERT_TRUE(plat::fs::AtomicReplace("Escape.bin", escape.data(), escape.size()));
  ASSERT_TRUE(vm.StartScript(nullptr, "Escape.bin"));
  ASSERT_TRUE(vm.JumpToLabel(0));
  // Both names are passed over like a missing script. Had "../Plain.bin" been cut down to
  // "Plain.bin", a 7 would come before the 8.
  EXPECT_EQ(RunAll(), "8 ");
  EXPECT_EQ(vm.SavedFrameCount(), 0u);
}

TEST_F(ScriptVMTest, NoScriptLoadedRunsNothing) {
  EXPECT_FALSE(vm.JumpToLabel(0));
  EXPECT_EQ(vm.Run(), 0);
  EXPECT_EQ(vm.Step(), 2);
  EXPECT_NE(plat::debugcapture::Take(), "");
}

struct BadScript {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* report;  // part of the debug report
};

// The tail joins the code before the file image is built, so the script still loads and the damage
// shows only when it is run.
std::vector<uint8_t> WithCode(const char* source, std::vector<uint8_t> tail) {
  testsupport::ScriptImage img = AssembleScript(source);
  img.code.insert(img.code.end(), tail.begin(), tail.end());
  return img.Bytes();
}

TEST_F(ScriptVMTest, MalformedScriptsEndWithAReport) {
  // The last four bytes are the length of the name, low byte first: 0x10 + 1 * 256 = 272.
  std::vector<uint8_t> longName = {9, 0, 0, 0, 0, 0, 0, 0, 0x10, 1, 0, 0};  // a 272-byte name
  longName.insert(longName.end(), 272, 'n');
  // 4 + 1 * 256 = 260 is still an allowed length, so this name gets past the length check and
  // fails on the missing terminator instead.
  std::vector<uint8_t> unterminated = {9, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0};  // 260 bytes, no NUL
  unterminated.insert(unterminated.end(), 260, 'n');
  const BadScript running[] = {
      {"local index beyond the locals", AssembleScriptBytes(".locals 1\n@0:\n local 5\n host 1 1\n"), "local variable 5"},
      {"local index negative", AssembleScriptBytes(".locals 1\n@0:\n local -1\n push 3\n assign\n"), "local variable -1"},
      {"increment of a bad local", AssembleScriptBytes(".locals 2\n@0:\n local 2\n inc\n host 1 0\n"), "local variable 2"},
      {"global index 65", AssembleScriptBytes("@0:\n push 65\n global\n push 1\n assign\n host 1 0\n"), "global variable 65"},
      {"global index in an argument", AssembleScriptBytes("@0:\n push 1000\n global\n host 1 1\n"), "global variable 1000"},
      {"call of a label beyond the table", AssembleScriptBytes(".labels 1\n@0:\n push 1\n call\n host 1 0\n"), "call of label 1"},
      {"call of a negative label", AssembleScriptBytes("@0:\n push -1\n call\n host 1 0\n"), "call of label -1"},
      {"jump beyond the code", AssembleScriptBytes("@0:\n jmp 1000\n host 1 0\n"), "jump to 1000"},
      {"conditional jump beyond the code", AssembleScriptBytes("@0:\n push 0\n jz 1000\n host 1 0\n"), "jump to 1000"},
      {"string of 4096 bytes", WithCode("@0:\n op 11 4096\n", std::vector<uint8_t>(4200, 'x')), "string of 4096"},
      {"string past the code", AssembleScriptBytes("@0:\n op 11 100\n host 1 0\n"), "string of 100"},
      {"call-script name beyond 260 bytes", WithCode("@0:\n", longName), "name of 272"},
      {"call-script name without its end", WithCode("@0:\n", unterminated), "without its end"},
      {"call-script name past the code", WithCode("@0:\n", {9, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 'a'}), "name of 50"},
      {"call-script cut off", WithCode("@0:\n", {9, 0, 0, 0, 0, 0, 0, 0}), "call-script cut off"},
      {"host command with 65 arguments", AssembleScriptBytes("@0:\n host 1 65\n"), "65 arguments"},
      {"instruction cut off", WithCode("@0:\n push 1\n", {12, 0, 1}), "instruction cut off"},
  };
  for (const BadScript& c : running) {
    ASSERT_TRUE(Load(c.bytes)) << c.what;
    // Earlier output is thrown away so that the report checked below can only come from this
    // script's run.
    plat::debugcapture::Take();
    vm.calls.clear();
    EXPECT_EQ(vm.Run(), 0) << c.what;
    EXPECT_TRUE(vm.calls.empty()) << c.what;
    std::string report = plat::debugcapture::Take();
    EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
    EXPECT_EQ(vm.Run(), 0) << c.what;
  }

  std::vector<uint8_t> good = AssembleScriptBytes(".locals 2\n@0:\n push 1\n host 1 1\n");
  // Each call changes a fresh copy of the good script, so a case has exactly one wrong field. The
  // offsets are 4 for the locals, 8 for the label count, 12 for the code size and 16 for the first
  // label.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    testsupport::PutU32(b, at, v);
    return b;
  };
  const BadScript loading[] = {
      {"one byte", {0}, "header cut off"},
      {"header cut off", std::vector<uint8_t>(good.begin(), good.begin() + 12), "header cut off"},
      {"code cut off", std::vector<uint8_t>(good.begin(), good.end() - 1), "does not fit"},
      {"label count beyond the file", patched(8, 1000), "does not fit"},
      {"label count huge", patched(8, 0xFFFFFFFFu), "does not fit"},
      {"code size beyond the file", patched(12, 0x7FFFFFFF), "does not fit"},
      {"locals beyond any script", patched(4, 0xFFFFFFFFu), "does not fit"},
      {"label beyond the code", patched(16, 13), "outside its 12 code bytes"},
  };
  for (const BadScript& c : loading) {
    plat::debugcapture::Take();
    EXPECT_FALSE(Load(c.bytes)) << c.what;
    // Rejected bytes leave no current script at all, unlike StartScript with a file that cannot be
    // opened, which keeps the one before.
    EXPECT_EQ(vm.Current(), nullptr) << c.what;
    EXPECT_EQ(vm.Run(), 0) << c.what;
    std::string report = plat::debugcapture::Take();
    EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
  }
  // The code is 12 bytes long, so 12 is the position just past it: the jump succeeds and Run ends
  // at once, while 13 is refused at loading.
  EXPECT_TRUE(Load(patched(16, 12)));  // a label at the end of the code is fine
  EXPECT_EQ(vm.Run(), 0);
}

TEST_F(ScriptVMTest, EmptyStackPopIsReportedOnTheTraceOnly) {
  ASSERT_TRUE(Load("@0:\n add\n host 1 1\n"));
  vm.SetTrace(true);
  // Both operands of add are missing and count as 0, so 0 + 0 reaches host 1. The script carries
  // on, unlike the malformed ones.
  EXPECT_EQ(Result(), 0);
  EXPECT_NE(plat::debugcapture::Take().find("Stack Error"), std::string::npos);
}

TEST_F(ScriptVMTest, BoundedRunStopsAnEndlessLoop) {
  ASSERT_TRUE(Load("@0:\nloop:\n jmp loop\n"));
  // The loop has no host command at which Run could return, so a limit is the only way out; -1
  // tells this apart from an ended script (0) and a handled command (1).
  EXPECT_EQ(vm.RunLimited(1000), -1);
}

}  // namespace
