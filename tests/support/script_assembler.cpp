/*
 * Turns script text into code bytes and a label table, reading the text once, line by line.
 * Tokenize splits each line, and the first token picks the branch of AssembleScript that appends
 * to the code through EmitU16 and EmitU32, low byte first. An instruction is a 16-bit opcode and a
 * 32-bit operand, and some carry inline string bytes after that. Jumps to a name get a zero
 * operand at first, because the name may be defined further down; they are filled in after the
 * last line. ScriptImage::Bytes then lays the result out as a file.
 */
#include "tests/support/script_assembler.h"

#include <map>
#include <stdexcept>
#include <string>


namespace testsupport {

namespace {

const std::map<std::string, int>& Mnemonics() {
  static const std::map<std::string, int> m = {
      {"nop", 0},   {"end", 2},   {"call", 3},  {"ret", 4},     {"jmp", 5},   {"jz", 6},    {"jnz", 7},
      {"clear", 8}, {"local", 13}, {"global", 14}, {"assign", 15}, {"sub", 16}, {"not", 17},  {"mul", 18},
      {"div", 19},  {"mod", 20},  {"add", 21},  {"sub2", 22},   {"inc", 23},  {"dec", 24},  {"shl", 25},
      {"shr", 26},  {"lt", 27},   {"le", 28},   {"gt", 29},     {"ge", 30},   {"eq", 31},   {"ne", 32},
      {"and", 33},  {"and2", 34}, {"xor", 35},  {"or", 36},     {"or2", 37},
  };
  return m;
}

struct Token {
  std::string text;
  bool quoted = false;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("script line " + std::to_string(line) + ": " + what);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Commas separate tokens just as blanks do, and a semicolon starts a comment only outside quotes.
// The quoted flag keeps "5" apart from 5, and an empty pair of quotes still yields a token.
std::vector<Token> Tokenize(std::string_view line, int lineNo) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
      ++i;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      ++i;
      for (;;) {
        if (i >= line.size()) Fail(lineNo, "string without its closing quote");
        char d = line[i++];
        if (d == '"') break;
        if (d != '\\') {
          t.text.push_back(d);
          continue;
        }
        if (i >= line.size()) Fail(lineNo, "escape at the end of the line");
        char e = line[i++];
        switch (e) {
          case 'n': t.text.push_back('\n'); break;
          case 't': t.text.push_back('\t'); break;
          case '0': t.text.push_back('\0'); break;
          case '\\': t.text.push_back('\\'); break;
          case '"': t.text.push_back('"'); break;
          case 'x': {
            // i stands on the first digit here, so both i and i + 1 must be inside the line. For
            // example, \x41 gives 4 * 16 + 1 = 65.
            if (i + 1 >= line.size() || HexValue(line[i]) < 0 || HexValue(line[i + 1]) < 0)
              Fail(lineNo, "bad \\x escape");
            t.text.push_back(static_cast<char>(HexValue(line[i]) * 16 + HexValue(line[i + 1])));
            i += 2;
            break;
          }
          default: Fail(lineNo, std::string("unknown escape \\") + e);
        }
      }
      out.push_back(std::move(t));
    } else {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != ',' &&
             line[j] != ';')
        ++j;
      out.push_back({std::string(line.substr(i, j - i)), false});
      i = j;
    }
  }
  return out;
}

bool ParseNumber(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  try {
    size_t used = 0;
    // Base 0 accepts prefixes, so 0x10 is 16 and 010 is 8. The used count rejects trailing text
    // such as 12ab, while text with no number and values out of range throw and end up as false.
    long long v = std::stoll(s, &used, 0);
    if (used != s.size()) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

void EmitU16(std::vector<uint8_t>& code, uint32_t v) {
  code.push_back(static_cast<uint8_t>(v));
  code.push_back(static_cast<uint8_t>(v >> 8));
}
void EmitU32(std::vector<uint8_t>& code, uint32_t v) {
  for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

// The header takes 16 bytes and each label 4, so with two labels the code starts at byte 24. Both
// counts come from the vectors, so they can't disagree with what follows.
std::vector<uint8_t> ScriptImage::Bytes() const {
  std::vector<uint8_t> out;
  EmitU32(out, word0);
  EmitU32(out, locals);
  EmitU32(out, static_cast<uint32_t>(labels.size()));
  EmitU32(out, static_cast<uint32_t>(code.size()));
  for (uint32_t l : labels) EmitU32(out, l);
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

ScriptImage AssembleScript(std::string_view source) {
  ScriptImage img;
  std::map<std::string, uint32_t> positions;
  // Ordered by label number, so that the last entry gives the highest one when the table is sized.
  std::map<uint32_t, uint32_t> labelAt;
  struct Fixup {
    size_t at;
    std::string name;
    int line;
  };
  std::vector<Fixup> fixups;
  // -1 means that no .labels line was seen, which keeps an explicit size of 0 distinct.
  int64_t labelCount = -1;

  int lineNo = 0;
  size_t start = 0;
  // With <= a text that is empty or ends in a newline gives one more empty line, which has no
  // tokens and is skipped. After the last line start is size + 1, and the loop ends.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::vector<Token> t = Tokenize(source.substr(start, end - start), ++lineNo);
    start = end + 1;
    if (t.empty()) continue;
    const std::string& head = t[0].text;
    auto number = [&](size_t k) -> int64_t {
      int64_t v;
      if (k >= t.size() || t[k].quoted || !ParseNumber(t[k].text, v)) Fail(lineNo, "number expected");
      return v;
    };
    // Positions are byte offsets into the code alone, without the header and the label table.
    const uint32_t here = static_cast<uint32_t>(img.code.size());
    if (!t[0].quoted && head.size() > 1 && head.back() == ':') {
      std::string name = head.substr(0, head.size() - 1);
      if (name[0] == '@') {
        int64_t k;
        if (!ParseNumber(name.substr(1), k) || k < 0) Fail(lineNo, "bad label number");
        labelAt[static_cast<uint32_t>(k)] = here;
      }
      // Numbered labels are entered here too, with their @, so "jmp @3" resolves by name like any
      // other position.
      if (!positions.emplace(name, here).second) Fail(lineNo, "position defined twice: " + name);
      if (t.size() > 1) Fail(lineNo, "a label stands on its own line");
      continue;
    }
    if (head == ".locals") {
      img.locals = static_cast<uint32_t>(number(1));
    } else if (head == ".labels") {
      labelCount = number(1);
    } else if (head == ".word0") {
      img.word0 = static_cast<uint32_t>(number(1));
    } else if (head == "bytes") {
      for (size_t k = 1; k < t.size(); ++k) {
        // The length is tested before the digits are read. The digits are tested again below
        // because a bad one can hide in the sum: "1g" gives 16 - 1 = 15, which isn't negative.
        int v = t[k].text.size() == 2 ? HexValue(t[k].text[0]) * 16 + HexValue(t[k].text[1]) : -1;
        if (v < 0 || HexValue(t[k].text[0]) < 0 || HexValue(t[k].text[1]) < 0) Fail(lineNo, "hex byte expected");
        img.code.push_back(static_cast<uint8_t>(v));
      }
    } else if (head == "host") {
      int64_t cmd = number(1), n = number(2);
      EmitU16(img.code, static_cast<uint32_t>(1024 + cmd));
      EmitU32(img.code, static_cast<uint32_t>(n));
    } else if (head == "op") {
      EmitU16(img.code, static_cast<uint32_t>(number(1)));
      EmitU32(img.code, static_cast<uint32_t>(t.size() > 2 ? number(2) : 0));
    } else if (head == "callscript") {
      if (t.size() != 2 || !t[1].quoted) Fail(lineNo, "callscript \"name\" expected");
      // The layout is opcode, zero operand, a 16-bit zero, the length with its terminator, then
      // the text. "Sub.bin" has length 8 and takes 2 + 4 + 2 + 4 + 8 = 20 bytes in all.
      EmitU16(img.code, 9);
      EmitU32(img.code, 0);
      EmitU16(img.code, 0);
      EmitU32(img.code, static_cast<uint32_t>(t[1].text.size() + 1));
      img.code.insert(img.code.end(), t[1].text.begin(), t[1].text.end());
      img.code.push_back(0);
    } else if (head == "push" && t.size() == 2 && t[1].quoted) {
      // Here the operand is the byte count with the terminator, so "hi" is stored as 11, 3, 'h',
      // 'i', 0.
      EmitU16(img.code, 11);
      EmitU32(img.code, static_cast<uint32_t>(t[1].text.size() + 1));
      img.code.insert(img.code.end(), t[1].text.begin(), t[1].text.end());
      img.code.push_back(0);
    } else if (head == "push") {
      if (t.size() != 2) Fail(lineNo, "push takes one operand");
      int64_t v;
      // Only the number after the @ is pushed, not the code offset, so the label need not be
      // defined anywhere.
      if (t[1].text.size() > 1 && t[1].text[0] == '@' && ParseNumber(t[1].text.substr(1), v)) {
      } else if (!ParseNumber(t[1].text, v)) {
        Fail(lineNo, "push of a number, a string or @label");
      }
      EmitU16(img.code, 12);
      EmitU32(img.code, static_cast<uint32_t>(v));
    } else if (head == "jmp" || head == "jz" || head == "jnz") {
      if (t.size() != 2) Fail(lineNo, head + " takes one target");
      EmitU16(img.code, static_cast<uint32_t>(Mnemonics().at(head)));
      int64_t v;
      if (ParseNumber(t[1].text, v)) {
        EmitU32(img.code, static_cast<uint32_t>(v));
      } else {
        // The recorded offset is that of the operand, after the two opcode bytes. The four zero
        // bytes hold its place, so that positions further down are already final.
        fixups.push_back({img.code.size(), t[1].text, lineNo});
        EmitU32(img.code, 0);
      }
    } else {
      auto it = Mnemonics().find(head);
      if (it == Mnemonics().end()) Fail(lineNo, "unknown instruction " + head);
      EmitU16(img.code, static_cast<uint32_t>(it->second));
      EmitU32(img.code, static_cast<uint32_t>(t.size() > 1 ? number(1) : 0));
    }
  }
  // Writes the bytes in the same order as EmitU32. The line number was kept so that an unknown
  // name is reported at the jump that uses it.
  for (const Fixup& f : fixups) {
    auto it = positions.find(f.name);
    if (it == positions.end()) Fail(f.line, "unknown position " + f.name);
    for (int k = 0; k < 4; ++k) img.code[f.at + static_cast<size_t>(k)] = static_cast<uint8_t>(it->second >> (8 * k));
  }
  // A .labels line wins over the labels found. Without one, a script that defines only @5 gets six
  // entries, and 0 to 4 stay 0xFFFFFFFF.
  uint32_t n = labelCount >= 0 ? static_cast<uint32_t>(labelCount)
                               : (labelAt.empty() ? 0 : labelAt.rbegin()->first + 1);
  img.labels.assign(n, 0xFFFFFFFFu);
  for (auto [k, at] : labelAt) {
    // A label at or past an explicit table size gets no entry, but jumps can still reach it by
    // name.
    if (k < n) img.labels[k] = at;
  }
  return img;
}

}  // namespace testsupport
