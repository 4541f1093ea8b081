// The stack machine that runs compiled scenario scripts.
//
// Compiled script, little-endian, packed:
//   0   4      u32 stored with the frame, not interpreted
//   4   4      u32 number of local variables (N)
//   8   4      u32 number of labels (L)
//   12  4      u32 code size in bytes (S)
//   16  4 x L  label table: code offset of each label, 0xFFFFFFFF = undefined
//   ..  S      code: u16 opcode + u32 operand per instruction; opcodes 9 and 11
//              carry inline bytes after it
// The machine runs until a host command (opcode 1024 + command) has been
// handed to HandleCommand, or until no script is left. Every index, jump
// target and length taken from a script is checked: a bad script ends with a
// debug report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adventure/script/script_cell.h"

class FileStream;
class PacArchive;

enum ScriptCellType : uint32_t {
  kCellString = 11,
  kCellInteger = 12,
  kCellLocal = 13,   // reference to a local variable
  kCellGlobal = 14,  // reference to a global variable
};

// Opcodes (u16, each followed by a u32 operand). 1, 10 and 38..1023 are not
// instructions: they take the host-command path with a negative command number.
enum ScriptOpcode : int {
  kOpNop = 0,
  kOpEnd = 2,            // ends the script; also Step's result at the end of the code
  kOpCall = 3,           // pops a label number, pushes the return offset on the call stack
  kOpReturn = 4,
  kOpJump = 5,           // operand: code offset
  kOpJumpIfZero = 6,     // pops a; an invalid cell does not jump
  kOpJumpIfNotZero = 7,  // pops a; an invalid cell jumps
  kOpClearStack = 8,
  kOpCallScript = 9,     // inline: u16 ignored, u32 length n, n bytes of script name
  kOpPushString = 11,    // operand n, then n inline bytes
  kOpPushInteger = 12,
  kOpPushLocal = 13,     // reference to the local numbered by the operand
  kOpGlobalRef = 14,     // pops the index, pushes a reference to that global
  kOpAssign = 15,        // pops the value, then the target reference
  kOpSubtract = 16,
  kOpNot = 17,
  kOpMultiply = 18,
  kOpDivide = 19,
  kOpRemainder = 20,
  kOpAdd = 21,
  kOpSubtractAlt = 22,   // same as kOpSubtract
  kOpIncrement = 23,     // pops a reference
  kOpDecrement = 24,
  kOpShiftLeft = 25,     // by b & 31
  kOpShiftRight = 26,    // arithmetic, by b & 31
  kOpLess = 27,
  kOpLessEqual = 28,
  kOpGreater = 29,
  kOpGreaterEqual = 30,
  kOpEqual = 31,
  kOpNotEqual = 32,
  kOpAnd = 33,
  kOpAndAlt = 34,
  kOpXor = 35,
  kOpOr = 36,
  kOpOrAlt = 37,
  kOpHostCommand = 1024,  // 1024 + command number; operand: argument count
};

constexpr size_t kScriptTextSize = 4096;
constexpr size_t kScriptNameSize = 260;
constexpr int kScriptArgCount = 64;
constexpr int kScriptGlobalCount = 65;


// The program-wide table of global script variables (zero at start, shared by
// every script, not saved with the game).
int32_t* ScriptGlobals();

// A value popped from the stack.
struct ScriptStackCell {
  uint32_t type = kCellInteger;
  int32_t value = 0;
  std::string text;  // type 11
};

// A value on the stack; the texts of string cells are kept beside it.
struct ScriptStackSlot {
  uint32_t type;
  int32_t value;
};

// One loaded script with its execution state.
struct ScriptFrame {
  uint32_t header[4] = {0, 0, 0, 0};
  std::string name;
  uint32_t pc = 0;
  uint32_t prevPc = 0;
  int32_t status = 0;  // label last jumped to; -1 once ended
  std::vector<int32_t> locals;
  std::vector<uint8_t> code;
  std::vector<uint32_t> labels;
  std::vector<uint32_t> callStack;
  std::vector<ScriptStackSlot> valueStack;
  std::vector<std::string> valueTexts;  // one per string cell of the stack, in stack order
};

class ScriptVM {
 public:
  // Limits of what a script may ask for.
  static constexpr uint32_t kMaxLocals = 1u << 16;
  static constexpr uint32_t kMaxLabels = 1u << 16;
  static constexpr uint32_t kMaxCodeSize = 1u << 26;
  static constexpr size_t kMaxStackCells = 1u << 16;
  static constexpr size_t kMaxCallDepth = 1u << 16;
  static constexpr size_t kMaxSavedFrames = 256;

  ScriptVM();
  virtual ~ScriptVM();
  ScriptVM(const ScriptVM&) = delete;
  ScriptVM& operator=(const ScriptVM&) = delete;

  // The host's handling of a command; the arguments are in Args(). The result
  // is pushed for the script.
  virtual int32_t HandleCommand(int32_t command);

  // Loads a script from the archive (a plain file when the archive is null) as
  // the only frame. False when it cannot be opened (the frames are then
  // untouched) or is malformed (no script is left).
  bool StartScript(PacArchive* archive, std::string_view name);
  // Discards every frame and loads the stream as the only one.
  bool StartStream(FileStream& stream);
  // Loads a script above the current one, which resumes when it ends.
  bool CallScript(std::string_view name);
  bool LoadStream(FileStream& stream);
  // pc := the label's offset. False (and the script ended) when the label is
  // out of range or undefined.
  bool JumpToLabel(int32_t label);
  // Runs until a host command was handled (1) or no script is left (0).
  int Run();
  // Run with at most maxSteps instructions; -1 when they are used up.
  int RunLimited(uint64_t maxSteps);
  // One instruction: its opcode, or 2 at the end of the script.
  int Step();
  // Instructions run by Run and RunLimited since the machine was made.
  uint64_t StepsRun() const { return stepsRun_; }

  ScriptStackCell PopCell();
  int32_t CellValue(const ScriptStackCell& cell) { return ValueOf(cell.type, cell.value); }

  ScriptCell* Args() { return args_.get(); }
  const ScriptCell& Arg(int i) const { return args_[static_cast<size_t>(i)]; }
  ScriptFrame* Current() { return current_.get(); }
  size_t SavedFrameCount() const { return saved_.size(); }
  const std::string& Name() const { return name_; }
  PacArchive* Archive() const { return archive_; }

  // The trace output ("Stack Error", "Not Value") is discarded unless enabled.
  void SetTrace(bool on) { trace_ = on; }

 private:
  bool LoadFrame(FileStream& stream, std::unique_ptr<ScriptFrame>& out);
  bool OpenByName(FileStream& stream, std::string_view name);
  void Fault(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void Trace(const char* text);
  void Push(uint32_t type, int32_t value);
  int32_t PopValue();
  ScriptStackSlot PopSlot();
  int32_t ValueOf(uint32_t type, int32_t value);
  int32_t* Variable(uint32_t type, int32_t index);
  bool JumpTarget(uint32_t target);
  // One function per group of opcodes; each leaves pc after the instruction
  // (and its inline bytes) or where it jumped.
  void OpCall();
  void OpReturn();
  void OpJumpIf(bool whenZero, uint32_t target);
  void OpClearStack();
  void OpCallScript();
  void OpPushString(uint32_t length);
  void OpGlobalRef();
  void OpAssign();
  void OpIncrement(int32_t delta);  // increment (1) and decrement (-1)
  void OpNot();
  void OpBinary(int op);
  int HostCommand(int opcode, uint32_t argCount);

  std::vector<std::unique_ptr<ScriptFrame>> saved_;
  std::unique_ptr<ScriptFrame> current_;
  PacArchive* archive_ = nullptr;
  std::string name_;
  std::unique_ptr<ScriptCell[]> args_;
  bool faulted_ = false;
  bool trace_ = false;
  uint64_t stepsRun_ = 0;
};
