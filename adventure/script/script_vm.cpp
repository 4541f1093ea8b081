/*
 * Loads compiled scripts into frames and interprets them until a host command has been handled or
 * the scripts end. Starting a script replaces the frames, while calling one moves the running
 * frame onto saved_, from which RunLimited takes it back when the called script ends. Step decodes
 * one instruction and hands it to an Op function, which works on the current frame's value stack,
 * call stack and pc. Errors go through Fault, which moves pc to the end of the code and sets
 * faulted_, so that Step reports the end of the script. The global variables are shared by all
 * machines; frames, arguments and flags belong to one.
 */
#include "adventure/script/script_vm.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/services.h"
#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/bytes.h"

namespace {

using plat::le::Get32;

int32_t g_globals[kScriptGlobalCount];

// Greater than kMaxCodeSize, so it cannot be mistaken for a real code offset.
constexpr uint32_t kUndefinedLabel = 0xFFFFFFFFu;
// Two bytes of opcode and four of operand.
constexpr uint32_t kInstructionSize = 6;

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

int32_t* ScriptGlobals() { return g_globals; }

// The empty parentheses zero the cells. They live on the heap because 64 cells of 4104 bytes come
// to 262656 bytes.
ScriptVM::ScriptVM() : args_(new ScriptCell[kScriptArgCount]()) {}

ScriptVM::~ScriptVM() = default;

int32_t ScriptVM::HandleCommand(int32_t) { return 0; }

void ScriptVM::Trace(const char* text) {
  if (trace_) plat::DebugOutput(text);
}

// Returns normally, so each caller must stop by itself afterwards. Step has usually moved pc on
// before an operation runs, so the offset reported lies past the failing instruction. Without a
// frame only the message and the flag remain.
void ScriptVM::Fault(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (current_) {
    SYS_DebugPrint("script %s at %u: %s; the script ends", current_->name.c_str(), current_->pc, buf);
    current_->pc = static_cast<uint32_t>(current_->code.size());
  } else {
    SYS_DebugPrint("script: %s", buf);
  }
  faulted_ = true;
}

bool ScriptVM::LoadFrame(FileStream& s, std::unique_ptr<ScriptFrame>& out) {
  uint8_t h[16];
  if (s.Read(h, sizeof h) != sizeof h) {
    SYS_DebugPrint("script %s: header cut off", name_.c_str());
    return false;
  }
  auto f = std::make_unique<ScriptFrame>();
  for (int i = 0; i < 4; ++i) f->header[i] = Get32(h + 4 * i);
  const uint32_t n = f->header[1], l = f->header[2], size = f->header[3];
  // The three limits are tested first, then the 64-bit sum of table and code is compared with what
  // the stream still holds. All this happens before anything is allocated, so a false header
  // cannot ask for a huge buffer.
  if (n > kMaxLocals || l > kMaxLabels || size > kMaxCodeSize || uint64_t{l} * 4 + size > s.Remaining()) {
    // The 16 header bytes are already read, so they are added back to give the whole size.
    SYS_DebugPrint("script %s: header (%u locals, %u labels, %u code bytes) does not fit its %llu bytes",
                   name_.c_str(), n, l, size, static_cast<unsigned long long>(s.Remaining() + 16));
    return false;
  }
  std::vector<uint8_t> table(size_t{l} * 4);
  f->code.resize(size);
  if (s.Read(table.data(), table.size()) != table.size() || s.Read(f->code.data(), size) != size) {
    SYS_DebugPrint("script %s: cut off", name_.c_str());
    return false;
  }
  f->labels.resize(l);
  for (uint32_t i = 0; i < l; ++i) {
    f->labels[i] = Get32(table.data() + 4 * i);
    // A label equal to the code size is accepted: jumping there ends the script at the next fetch.
    if (f->labels[i] != kUndefinedLabel && f->labels[i] > size) {
      SYS_DebugPrint("script %s: label %u at %u lies outside its %u code bytes", name_.c_str(), i, f->labels[i],
                     size);
      return false;
    }
  }
  f->locals.assign(n, 0);
  f->name = name_;
  // out is set only once everything has been checked, so after a failure the caller's frames are
  // as they were.
  out = std::move(f);
  return true;
}

bool ScriptVM::OpenByName(FileStream& stream, std::string_view name) {
  // Names are cut to 259 bytes. name_ changes even if opening fails, because the messages and the
  // new frame's name are taken from it.
  name_.assign(name.substr(0, kScriptNameSize - 1));
  // Only a plain file name is checked against the game folder; with an archive the name is looked
  // up among its members.
  if (archive_ == nullptr && !plat::fs::IsSafeDataName(name_)) {
    SYS_DebugPrint("script %s: not a name below the game folder", name_.c_str());
    return false;
  }
  bool ok = archive_ != nullptr ? stream.OpenMember(archive_, name_) : stream.OpenFile(name_, false);
  if (!ok) SYS_DebugPrint("script %s cannot be opened", name_.c_str());
  return ok;
}

bool ScriptVM::StartScript(PacArchive* archive, std::string_view name) {
  // Kept for CallScript, which opens later scripts from the same archive. It is replaced even when
  // this start fails.
  archive_ = archive;
  FileStream s;
  if (!OpenByName(s, name)) return false;
  return StartStream(s);
}

bool ScriptVM::StartStream(FileStream& stream) {
  // This frees the old frames before loading, so pointers obtained earlier from Current() must not
  // be used afterwards.
  saved_.clear();
  current_.reset();
  std::unique_ptr<ScriptFrame> f;
  if (!LoadFrame(stream, f)) return false;
  current_ = std::move(f);
  return true;
}

bool ScriptVM::CallScript(std::string_view name) {
  FileStream s;
  if (!OpenByName(s, name)) return false;
  return LoadStream(s);
}

bool ScriptVM::LoadStream(FileStream& stream) {
  if (saved_.size() >= kMaxSavedFrames) {
    SYS_DebugPrint("script %s: more than %zu scripts called within each other", name_.c_str(), kMaxSavedFrames);
    return false;
  }
  std::unique_ptr<ScriptFrame> f;
  // The new frame is loaded into a local first; if that fails, the caller is still current and can
  // go on.
  if (!LoadFrame(stream, f)) return false;
  if (current_) saved_.push_back(std::move(current_));
  current_ = std::move(f);
  return true;
}

bool ScriptVM::JumpToLabel(int32_t label) {
  ScriptFrame* f = current_.get();
  if (f == nullptr) {
    SYS_DebugPrint("script: jump to label %d with no script loaded", label);
    return false;
  }
  if (label < 0 || static_cast<uint32_t>(label) >= f->labels.size() ||
      f->labels[static_cast<uint32_t>(label)] == kUndefinedLabel) {
    // Status -1 makes the next Run return 0 at once, while pc stays where it was.
    f->status = -1;
    return false;
  }
  // Replacing a status of -1 with the label number also lets a frame that had ended run again.
  f->status = label;
  f->prevPc = f->pc;
  f->pc = f->labels[static_cast<uint32_t>(label)];
  return true;
}

void ScriptVM::Push(uint32_t type, int32_t value) {
  auto& st = current_->valueStack;
  // Needs a current frame. On overflow the value is not pushed and the script ends.
  if (st.size() >= kMaxStackCells) {
    Fault("value stack overflow");
    return;
  }
  st.push_back(ScriptStackSlot{type, value});
}

ScriptStackCell ScriptVM::PopCell() {
  ScriptFrame& f = *current_;
  // An empty stack is no fault: the caller gets integer 0 and the script goes on.
  if (f.valueStack.empty()) {
    Trace("Stack Error\n");
    return ScriptStackCell{};
  }
  ScriptStackSlot slot = f.valueStack.back();
  f.valueStack.pop_back();
  ScriptStackCell c{slot.type, slot.value, {}};
  // Each string cell owns the last entry of valueTexts while it is on top, so both must be popped
  // together or later strings would get the wrong text.
  if (slot.type == kCellString) {
    c.text = std::move(f.valueTexts.back());
    f.valueTexts.pop_back();
  }
  return c;
}

// Any type other than kCellLocal is looked up among the globals, so callers check the type first.
// A bad index faults and gives null.
int32_t* ScriptVM::Variable(uint32_t type, int32_t index) {
  if (type == kCellLocal) {
    if (index >= 0 && static_cast<size_t>(index) < current_->locals.size())
      return &current_->locals[static_cast<size_t>(index)];
    Fault("local variable %d of %zu", index, current_->locals.size());
    return nullptr;
  }
  if (index >= 0 && index < kScriptGlobalCount) return &g_globals[index];
  Fault("global variable %d of %d", index, kScriptGlobalCount);
  return nullptr;
}

int32_t ScriptVM::ValueOf(uint32_t type, int32_t value) {
  switch (type) {
    case kCellInteger:
      return value;
    case kCellLocal: {
      int32_t* v = Variable(kCellLocal, value);
      return v != nullptr ? *v : 0;
    }
    case kCellGlobal: {
      // Reading global -1 gives -1 without a fault, whereas writing to it goes directly to
      // Variable and ends the script.
      if (value == -1) {
        Trace("Not Value(REG)\n");
        return -1;
      }
      int32_t* v = Variable(kCellGlobal, value);
      return v != nullptr ? *v : 0;
    }
    // String cells land here, so a text used as a number counts as -1.
    default:
      Trace("Not Value\n");
      return -1;
  }
}

// Pops a cell without its text.
ScriptStackSlot ScriptVM::PopSlot() {
  ScriptFrame& f = *current_;
  if (f.valueStack.empty()) {
    Trace("Stack Error\n");
    return ScriptStackSlot{kCellInteger, 0};
  }
  const ScriptStackSlot slot = f.valueStack.back();
  f.valueStack.pop_back();
  if (slot.type == kCellString) f.valueTexts.pop_back();
  return slot;
}

// Pops a cell and takes its value without copying its text.
int32_t ScriptVM::PopValue() {
  ScriptFrame& f = *current_;
  if (f.valueStack.empty()) {
    Trace("Stack Error\n");
    return 0;
  }
  const ScriptStackSlot slot = f.valueStack.back();
  f.valueStack.pop_back();
  if (slot.type == kCellInteger) return slot.value;
  if (slot.type == kCellString) f.valueTexts.pop_back();
  return ValueOf(slot.type, slot.value);
}

bool ScriptVM::JumpTarget(uint32_t target) {
  // A target equal to the code size is allowed and ends the script at the next fetch.
  if (target > current_->code.size()) {
    Fault("jump to %u beyond its %zu code bytes", target, current_->code.size());
    return false;
  }
  current_->pc = target;
  return true;
}

int ScriptVM::HostCommand(int opcode, uint32_t argCount) {
  if (argCount > static_cast<uint32_t>(kScriptArgCount)) {
    Fault("host command %d with %u arguments", opcode - kOpHostCommand, argCount);
    return kOpEnd;
  }
  // The last argument is on top of the stack, so the cells are filled from the back: after pushing
  // 5 and then 7, a count of 2 gives args_[0] = 5 and args_[1] = 7. Missing arguments become
  // integer 0, and cells beyond the count keep what an earlier command left there.
  for (int i = static_cast<int>(argCount) - 1; i >= 0; --i) {
    ScriptStackCell c = PopCell();
    ScriptCell& a = args_[static_cast<size_t>(i)];
    if (c.type == kCellInteger || c.type == kCellLocal || c.type == kCellGlobal) {
      a.type = kCellInteger;
      // References are resolved here, so the host sees plain integers and cannot write back to the
      // variable.
      a.value = CellValue(c);
      a.text[0] = '\0';
    } else if (c.type == kCellString) {
      a.type = kCellString;
      a.value = -1;
      size_t n = c.text.size() < kScriptTextSize - 1 ? c.text.size() : kScriptTextSize - 1;
      std::memcpy(a.text, c.text.data(), n);
      a.text[n] = '\0';
    }
    // A bad variable reference ends the script before the host is called.
    if (faulted_) return kOpEnd;
  }
  // The frames may change under the host (it may start another script).
  int32_t r = HandleCommand(opcode - kOpHostCommand);
  // The result goes to whichever frame is current after the call. If the host called another
  // script, that script's stack receives it, not the caller's.
  if (current_) Push(kCellInteger, r);
  return opcode;
}

namespace {

// The two-operand instructions: a is the operand pushed first. Signed 32-bit
// with wrap-around; division and remainder by zero give 0, and the most
// negative value divided by -1 gives itself (remainder 0).
int32_t Arithmetic(int op, int32_t a, int32_t b) {
  // Sums, differences and products are made unsigned, because signed overflow is undefined in C++:
  // INT_MAX + 1 becomes INT_MIN.
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case kOpSubtract:
    case kOpSubtractAlt:
      return Wrap(ua - ub);
    case kOpMultiply:
      return Wrap(ua * ub);
    case kOpDivide:
      return b == 0 ? 0 : (a == INT_MIN && b == -1) ? INT_MIN : a / b;
    case kOpRemainder:
      return b == 0 || (a == INT_MIN && b == -1) ? 0 : a % b;
    case kOpAdd:
      return Wrap(ua + ub);
    case kOpShiftLeft:
      // Shifting a 32-bit value by 32 or more is undefined, so the count is masked: a shift by 33
      // shifts by 1.
      return Wrap(ua << (ub & 31));
    case kOpShiftRight:
      return a >> (ub & 31);
    case kOpLess:
      return a < b;
    case kOpLessEqual:
      return a <= b;
    case kOpGreater:
      return a > b;
    case kOpGreaterEqual:
      return a >= b;
    case kOpEqual:
      return a == b;
    case kOpNotEqual:
      return a != b;
    case kOpAnd:
    case kOpAndAlt:
      return Wrap(ua & ub);
    case kOpXor:
      return Wrap(ua ^ ub);
    default:  // kOpOr, kOpOrAlt
      return Wrap(ua | ub);
  }
}

}  // namespace

void ScriptVM::OpCall() {
  ScriptFrame* f = current_.get();
  if (f->callStack.size() >= kMaxCallDepth) {
    Fault("call stack overflow");
    return;
  }
  // Step has already moved pc past the call, so this is the offset to return to.
  f->callStack.push_back(f->pc);
  // The label is the cell's raw value, whatever its type.
  ScriptStackSlot c = PopSlot();
  // A wrong type is only traced. A reference is not followed: local reference 3 calls label 3, not
  // the label number stored in local 3.
  if (c.type != kCellInteger && c.type != kCellLocal && c.type != kCellGlobal) Trace("Not Value\n");
  if (c.value < 0 || static_cast<size_t>(c.value) >= f->labels.size()) {
    Fault("call of label %d of %zu", c.value, f->labels.size());
    return;
  }
  // An undefined label ends the script at the next fetch.
  f->pc = f->labels[static_cast<size_t>(c.value)];
}

void ScriptVM::OpReturn() {
  ScriptFrame* f = current_.get();
  // A return without a matching call does nothing, and the next instruction runs.
  if (f->callStack.empty()) return;
  f->pc = f->callStack.back();
  f->callStack.pop_back();
}

void ScriptVM::OpJumpIf(bool whenZero, uint32_t target) {
  // An invalid cell reads as -1: the jump if not zero is taken, the other not.
  const int32_t a = PopValue();
  // After a fault pc already stands at the end of the code; jumping now would bring the ended
  // script back to life.
  if (faulted_ || (a == 0) != whenZero) return;
  JumpTarget(target);
}

void ScriptVM::OpClearStack() {
  // Cells and texts are cleared together to keep them paired.
  current_->valueStack.clear();
  current_->valueTexts.clear();
}

void ScriptVM::OpCallScript() {
  ScriptFrame* f = current_.get();
  const uint32_t size = static_cast<uint32_t>(f->code.size());
  // pc is past the instruction and now at the inline bytes. Step keeps pc within the code size, so
  // the subtraction cannot wrap.
  if (size - f->pc < kInstructionSize) {
    Fault("call-script cut off by the end of the code");
    return;
  }
  const uint32_t n = Get32(f->code.data() + f->pc + 2);
  f->pc += kInstructionSize;
  if (n > kScriptNameSize || n > size - f->pc) {
    Fault("call-script name of %u bytes", n);
    return;
  }
  const char* p = reinterpret_cast<const char*>(f->code.data() + f->pc);
  // The name stops at its first zero byte, but pc moves on by all n bytes, padding included.
  std::string name(p, strnlen(p, n));
  // pc is moved before the call because this frame is saved as it stands and later resumes from
  // here.
  f->pc += n;
  // Only 260 bytes without a zero among them reach this; 259 are accepted without one.
  if (name.size() >= kScriptNameSize) {
    Fault("call-script name without its end");
    return;
  }
  CallScript(name);  // on failure the caller goes on after the name
}

void ScriptVM::OpPushString(uint32_t length) {
  ScriptFrame* f = current_.get();
  // At most 4095 bytes, so that the text and its closing zero fit a ScriptCell.
  if (length >= kScriptTextSize || length > f->code.size() - f->pc) {
    Fault("string of %u bytes", length);
    return;
  }
  // Checked before the text is added, so that cell and text are stored both or not at all.
  if (f->valueStack.size() >= kMaxStackCells) {
    Fault("value stack overflow");
    return;
  }
  f->valueTexts.emplace_back(reinterpret_cast<const char*>(f->code.data() + f->pc), length);
  f->valueStack.push_back(ScriptStackSlot{kCellString, static_cast<int32_t>(length)});
  f->pc += length;
}

void ScriptVM::OpGlobalRef() {
  // The index is not checked here: a reference to global 70 is pushed, and faults when it is read
  // or written.
  const int32_t a = PopValue();
  if (!faulted_) Push(kCellGlobal, a);
}

void ScriptVM::OpAssign() {
  // The value was pushed last and comes off first. It is resolved before the target is touched,
  // and a target that is no reference drops the assignment silently.
  const ScriptStackSlot v = PopSlot();
  const ScriptStackSlot t = PopSlot();
  const int32_t value = ValueOf(v.type, v.value);
  if (faulted_) return;
  if (t.type == kCellLocal || t.type == kCellGlobal) {
    if (int32_t* var = Variable(t.type, t.value)) *var = value;
  }
}

void ScriptVM::OpIncrement(int32_t delta) {
  const ScriptStackSlot c = PopSlot();
  // A cell that is not a reference is dropped without a fault. Otherwise the variable changes in
  // place, wrapping at the 32-bit limits, and nothing is pushed.
  if (c.type != kCellLocal && c.type != kCellGlobal) return;
  if (int32_t* var = Variable(c.type, c.value))
    *var = Wrap(static_cast<uint32_t>(*var) + static_cast<uint32_t>(delta));
}

void ScriptVM::OpNot() {
  const int32_t a = PopValue();
  if (!faulted_) Push(kCellInteger, a == 0 ? 1 : 0);
}

void ScriptVM::OpBinary(int op) {
  // The right operand is on top: pushing 10 and then 3 before a subtraction gives 10 - 3 = 7.
  const int32_t b = PopValue();
  const int32_t a = PopValue();
  if (!faulted_) Push(kCellInteger, Arithmetic(op, a, b));
}

int ScriptVM::Step() {
  // The flag covers one instruction only; the end of the script itself is remembered in pc.
  faulted_ = false;
  ScriptFrame* f = current_.get();
  if (f == nullptr) return kOpEnd;
  const uint32_t size = static_cast<uint32_t>(f->code.size());
  // Also catches the pc of an undefined label, which is far beyond any code size.
  if (f->pc >= size) return kOpEnd;
  if (size - f->pc < kInstructionSize) {
    Fault("instruction cut off by the end of the code");
    return kOpEnd;
  }
  const uint8_t* ip = f->code.data() + f->pc;
  const int op = ip[0] | ip[1] << 8;
  const uint32_t operand = Get32(ip + 2);
  // Moved on before the dispatch, since the operations expect pc at their inline bytes or at the
  // return offset.
  f->pc += kInstructionSize;

  switch (op) {
    case kOpNop:
      break;
    case kOpEnd:
      return kOpEnd;
    case kOpCall:
      OpCall();
      break;
    case kOpReturn:
      OpReturn();
      break;
    case kOpJump:
      JumpTarget(operand);
      break;
    case kOpJumpIfZero:
      OpJumpIf(true, operand);
      break;
    case kOpJumpIfNotZero:
      OpJumpIf(false, operand);
      break;
    case kOpClearStack:
      OpClearStack();
      break;
    case kOpCallScript:
      OpCallScript();
      break;
    case kOpPushString:
      OpPushString(operand);
      break;
    case kOpPushInteger:
    case kOpPushLocal:
      // The opcode is the cell type.
      Push(static_cast<uint32_t>(op), Wrap(operand));
      break;
    case kOpGlobalRef:
      OpGlobalRef();
      break;
    case kOpAssign:
      OpAssign();
      break;
    case kOpIncrement:
      OpIncrement(1);
      break;
    case kOpDecrement:
      OpIncrement(-1);
      break;
    case kOpNot:
      OpNot();
      break;
    case kOpSubtract:
    case kOpMultiply:
    case kOpDivide:
    case kOpRemainder:
    case kOpAdd:
    case kOpSubtractAlt:
    case kOpShiftLeft:
    case kOpShiftRight:
    case kOpLess:
    case kOpLessEqual:
    case kOpGreater:
    case kOpGreaterEqual:
    case kOpEqual:
    case kOpNotEqual:
    case kOpAnd:
    case kOpAndAlt:
    case kOpXor:
    case kOpOr:
    case kOpOrAlt:
      OpBinary(op);
      break;
    default:
      // Host commands (kOpHostCommand and above); the other numbers take the
      // same path with a negative command number and do not stop Run.
      return HostCommand(op, operand);
  }
  return faulted_ ? kOpEnd : op;
}

int ScriptVM::Run() { return RunLimited(UINT64_MAX); }

int ScriptVM::RunLimited(uint64_t maxSteps) {
  if (!current_) {
    SYS_DebugPrint("script: run with no script loaded");
    return 0;
  }
  // An ended script stays loaded, and running it again does nothing until a jump or a new script.
  if (current_->status == -1) return 0;
  for (;;) {
    // Tested before each instruction, so a limit of 0 runs nothing. The frame is intact, and
    // another call goes on from the same place.
    if (maxSteps == 0) return -1;
    --maxSteps;
    ++stepsRun_;
    int r = Step();
    // Control returns to the caller after each host command, its result already pushed; the next
    // call continues behind it.
    if (r >= kOpHostCommand) return 1;
    if (r != kOpEnd) continue;
    if (!current_) return 0;
    current_->status = -1;
    if (saved_.empty()) return 0;
    // The ended frame is freed here, and the caller goes on with its own locals and stacks.
    current_ = std::move(saved_.back());
    saved_.pop_back();
    // A script called after the current one had ended finds that ended frame beneath it. It is not
    // run again, even if other frames are still saved below.
    if (current_->status == -1) return 0;
  }
}
