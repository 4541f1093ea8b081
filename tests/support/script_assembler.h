// Assembles readable script text into compiled scripts for tests.
//
//   ; comment to the end of the line
//   .locals 4            number of local variables
//   .labels 8            size of the label table (default: highest @K + 1)
//   .word0 7             the first header word
//   @0:                  label 0 is here (entry points and call targets)
//   loop:                a position for jump operands
//   push 5               integer (opcode 12); push @3 pushes the label number
//   push "text\n"        inline string with its terminator (opcode 11)
//   local 2              reference to local 2 (13);  global  (14)
//   assign  add sub mul div mod not inc dec shl shr lt le gt ge eq ne
//   and and2 xor or or2 sub2  nop end call ret clear
//   jmp loop | jz loop | jnz loop   (or a numeric code offset)
//   callscript "Sub.bin"            (opcode 9 with its inline name)
//   host 17 2            host command 17 with 2 arguments (opcode 1041)
//   op 38 5              any opcode with any operand
//   bytes 01 02 ff       raw code bytes
// Errors throw std::runtime_error naming the line.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

struct ScriptImage {
  uint32_t word0 = 0;
  uint32_t locals = 0;
  std::vector<uint32_t> labels;  // 0xFFFFFFFF = undefined
  std::vector<uint8_t> code;
  // The compiled file: header (counts from the vectors), labels, code.
  std::vector<uint8_t> Bytes() const;
};

ScriptImage AssembleScript(std::string_view source);
inline std::vector<uint8_t> AssembleScriptBytes(std::string_view source) { return AssembleScript(source).Bytes(); }

}  // namespace testsupport
