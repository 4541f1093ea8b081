// Table-driven editor dialogs: each field names its controls, its place in
// the record being edited and how it is stored. One table gives both the
// dialog's template and what its controls read and write.
#pragma once
#include <functional>
#include <vector>

#include "editor/frame/editor.h"

namespace ed {

enum class FieldKind : uint8_t { Number, Radios, Bits, Combo, Button, Text };
enum class Filler : uint8_t { None, Effect, Se, VoiceCategory, VoiceLine, Attribute };

// The bytes a form edits, looked up again at every use (edits elsewhere may
// move the record); null when there is nothing to edit.
using Base = std::function<uint8_t*()>;

struct Field {
  FieldKind kind = FieldKind::Number;
  const char* label = "";  // Shift-JIS
  int id = 0;               // edit, combo or button; first radio/check with `ids` empty
  int offset = 0;
  int size = 1;
  bool fieldSigned = true;
  bool readSigned = true;
  int64_t min = 0, max = 0;
  std::vector<int> ids;              // radios or checks
  std::vector<const char*> texts;    // their labels
  std::vector<int> values;           // radio values, check bits (default: their index)
  std::vector<int> disabled;         // controls the template disables
  Filler filler = Filler::None;      // combos: stored = row - 1 (Attribute: the row)
  std::function<void(Handle, const Base&)> press;  // buttons
};

// Field builders.
Field Num(const char* label, int id, int offset, int size, bool fieldSigned, int64_t min, int64_t max,
          bool readSigned = true);
Field Radios(const char* label, std::vector<int> ids, std::vector<const char*> texts, int offset, int size = 1,
             std::vector<int> values = {});
Field Bits(const char* label, std::vector<int> ids, std::vector<const char*> texts, int offset, int size = 1,
           std::vector<int> bits = {});
Field Combo(const char* label, int id, Filler filler, int offset, int size, bool fieldSigned = true);
Field Button(const char* label, int id, std::function<void(Handle, const Base&)> press);
Field Label(const char* text);

struct Form {
  int id = 0;
  const char* caption = "";
  int width = 0, height = 0;
  std::vector<Field> fields;
  bool ok = false;  // has an OK button
};

plat::dlg::Template FormTemplate(const Form& f);
// Shows every field from the bytes.
void FormFill(Handle h, const Form& f, const Base& base);
// Writes the field a command belongs to; true when one did.
bool FormCommand(Handle h, const Form& f, const Base& base, const plat::dlg::Event& e);
// A modal dialog of a form over `base`, closed by Cancel (and OK).
void RunForm(Handle owner, const Form& f, Base base);
// A sub-record at `offset` of another base.
Base At(Base base, int offset);

}  // namespace ed
