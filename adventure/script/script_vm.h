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
  int HostCommand(int opcode, uint32_t argCount);

  std::vector<std::unique_ptr<ScriptFrame>> saved_;
  std::unique_ptr<ScriptFrame> current_;
  PacArchive* archive_ = nullptr;
  std::string name_;
  std::unique_ptr<ScriptCell[]> args_;
  bool faulted_ = false;
  bool trace_ = false;
};
