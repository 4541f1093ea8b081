/*
 * Turns a table of Field entries into a working modal dialog over raw record bytes. The builders
 * fill in the entries, FormTemplate makes the controls from them, FormFill copies the record into
 * the controls and FormCommand writes each change straight back. RunForm ties these together for
 * one dialog. The record is reached through a Base, a callable asked for the address at each use,
 * and At derives one for a nested record. As edits are stored at once, closing the dialog writes
 * nothing.
 */
#include "editor/forms/form.h"

#include <algorithm>

#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

const char* AttributeName(int i);  // form_cp932.cpp
const char* OkText();
const char* CancelText();

// fieldSigned tells how the stored bytes are read, readSigned is handed on for reading the typed
// text; the two may differ, as for a signed word limited to 0 to 9999.
Field Num(const char* label, int id, int offset, int size, bool fieldSigned, int64_t min, int64_t max,
          bool readSigned) {
  Field f;
  f.kind = FieldKind::Number;
  f.label = label;
  f.id = id;
  f.offset = offset;
  f.size = size;
  f.fieldSigned = fieldSigned;
  f.readSigned = readSigned;
  f.min = min;
  f.max = max;
  return f;
}

// With values left empty, each radio stores its index; otherwise values[k] belongs to ids[k].
Field Radios(const char* label, std::vector<int> ids, std::vector<const char*> texts, int offset, int size,
             std::vector<int> values) {
  Field f;
  f.kind = FieldKind::Radios;
  f.label = label;
  f.ids = std::move(ids);
  f.texts = std::move(texts);
  f.offset = offset;
  f.size = size;
  f.fieldSigned = false;
  f.values = std::move(values);
  return f;
}

// Built as a radio group and then retagged, so the values list here carries bit numbers.
Field Bits(const char* label, std::vector<int> ids, std::vector<const char*> texts, int offset, int size,
           std::vector<int> bits) {
  Field f = Radios(label, std::move(ids), std::move(texts), offset, size, std::move(bits));
  f.kind = FieldKind::Bits;
  return f;
}

Field Combo(const char* label, int id, Filler filler, int offset, int size, bool fieldSigned) {
  Field f;
  f.kind = FieldKind::Combo;
  f.label = label;
  f.id = id;
  f.filler = filler;
  f.offset = offset;
  f.size = size;
  f.fieldSigned = fieldSigned;
  return f;
}

Field Button(const char* label, int id, std::function<void(Handle, const Base&)> press) {
  Field f;
  f.kind = FieldKind::Button;
  f.label = label;
  f.id = id;
  f.press = std::move(press);
  return f;
}

Field Label(const char* text) {
  Field f;
  f.kind = FieldKind::Text;
  f.label = text;
  f.id = -1;
  return f;
}

namespace {

// For a values list of {0, 1, 2, 3, 4, 13, 14, 15}, index 5 gives 13; past the end of the list the
// index itself is used.
int ValueOf(const Field& f, size_t k) { return k < f.values.size() ? f.values[k] : static_cast<int>(k); }

bool IsDisabled(const Field& f, int id) { return std::find(f.disabled.begin(), f.disabled.end(), id) != f.disabled.end(); }

void Fill(Handle h, int id, Filler filler) {
  switch (filler) {
    case Filler::Effect: ED_FillEffectCombo(h, id); break;
    case Filler::Se: ED_FillSeCombo(h, id); break;
    case Filler::VoiceCategory: ED_FillVoiceCategoryCombo(h, id); break;
    case Filler::VoiceLine: ED_FillVoiceLineCombo(h, id); break;
    // This list has no leading "none" row, so its row equals the stored value, while the other
    // fillers are treated as shifted by one.
    case Filler::Attribute:
      dlg::ListReset(h, id);
      for (int i = 0; i < 15; ++i) dlg::ListAdd(h, id, AttributeName(i));
      break;
    case Filler::None: break;
  }
}

}  // namespace

dlg::Template FormTemplate(const Form& f) {
  std::vector<dlg::Control> cs;
  for (const Field& x : f.fields) {
    const uint32_t off = IsDisabled(x, x.id) ? dlg::Disabled : 0;
    switch (x.kind) {
      case FieldKind::Number:
        cs.push_back({K::Static, -1, x.label, 0, 0, 0, 0, 0});
        cs.push_back({K::Edit, x.id, "", 0, 0, 0, 0, off});
        break;
      case FieldKind::Combo:
        cs.push_back({K::Static, -1, x.label, 0, 0, 0, 0, 0});
        cs.push_back({K::Combo, x.id, "", 0, 0, 0, 0, off});
        break;
      case FieldKind::Radios:
      case FieldKind::Bits:
        // Groups skip an empty label, whereas a number or combo gets its static control even when
        // the text is empty.
        if (*x.label) cs.push_back({K::Static, -1, x.label, 0, 0, 0, 0, 0});
        for (size_t k = 0; k < x.ids.size(); ++k) {
          uint32_t style = IsDisabled(x, x.ids[k]) ? dlg::Disabled : 0;
          // The first radio opens a new group, which keeps neighbouring radio sets apart; check
          // boxes need none.
          if (x.kind == FieldKind::Radios && k == 0) style |= dlg::Group;
          cs.push_back({x.kind == FieldKind::Radios ? K::Radio : K::Check, x.ids[k],
                        k < x.texts.size() ? x.texts[k] : "", 0, 0, 0, 0, style});
        }
        break;
      case FieldKind::Button: cs.push_back({K::Button, x.id, x.label, 0, 0, 0, 0, off}); break;
      case FieldKind::Text: cs.push_back({K::Static, -1, x.label, 0, 0, 0, 0, 0}); break;
    }
  }
  if (f.ok) cs.push_back({K::Button, dlg::IdOk, OkText(), 0, 0, 0, 0, dlg::Default});
  cs.push_back({K::Button, dlg::IdCancel, CancelText(), 0, 0, 0, 0, 0});
  return Tmpl(f.id, f.caption, f.width, f.height, std::move(cs));
}

void FormFill(Handle h, const Form& f, const Base& base) {
  uint8_t* b = base ? base() : nullptr;
  for (const Field& x : f.fields) {
    // Only an empty combo is filled, so a second call does not double its rows. This comes before
    // the null check, so the lists are there even without a record.
    if (x.kind == FieldKind::Combo && dlg::ListCount(h, x.id) == 0) Fill(h, x.id, x.filler);
    if (!b) continue;
    const int64_t v = LoadField(b + x.offset, x.size, x.fieldSigned);
    switch (x.kind) {
      case FieldKind::Number: SetInt(h, x.id, v); break;
      case FieldKind::Combo: dlg::ListSelect(h, x.id, static_cast<int>(x.filler == Filler::Attribute ? v : v + 1)); break;
      case FieldKind::Radios:
        // Clears all radios first: a stored value that matches no entry then shows none checked.
        for (size_t k = 0; k < x.ids.size(); ++k) dlg::SetCheck(h, x.ids[k], false);
        for (size_t k = 0; k < x.ids.size(); ++k)
          if (ValueOf(x, k) == v) dlg::CheckRadio(h, x.ids[k]);
        break;
      case FieldKind::Bits:
        for (size_t k = 0; k < x.ids.size(); ++k) dlg::SetCheck(h, x.ids[k], (static_cast<uint64_t>(v) >> ValueOf(x, k)) & 1u);
        break;
      default: break;
    }
  }
}

// Returns true once a field has claimed the event, even if a null record meant nothing was stored.
// In the cases below, break moves on to the next field.
bool FormCommand(Handle h, const Form& f, const Base& base, const dlg::Event& e) {
  if (e.note != dlg::Note::Command) return false;
  for (const Field& x : f.fields) {
    switch (x.kind) {
      case FieldKind::Number:
        if (e.id != x.id || e.code != dlg::Change) break;
        if (uint8_t* b = base()) ReadIntRaw(h, x.id, x.readSigned, x.min, x.max, b + x.offset, x.size, x.fieldSigned);
        return true;
      case FieldKind::Combo: {
        if (e.id != x.id || e.code != dlg::SelChange) break;
        const int row = dlg::ListSelection(h, x.id);
        uint8_t* b = base();
        if (!b || row < 0) return true;
        const int64_t old = LoadField(b + x.offset, x.size, x.fieldSigned);
        // Row 0 becomes -1 except for attributes. Changing a sound from 7 to row 0 stores -1 and
        // only unloads 7.
        const int64_t now = x.filler == Filler::Attribute ? row : row - 1;
        StoreField(b + x.offset, x.size, now);
        if (x.filler == Filler::Se && now != old) {
          // A chosen sound is loaded and played once; the one it replaces is released.
          if (now >= 0) {
            SE_LoadGroup(static_cast<int>(now));
            SE_Play(static_cast<int>(now), 0);
          }
          if (old >= 0) SE_UnloadGroup(static_cast<int>(old));
        }
        return true;
      }
      case FieldKind::Radios:
      case FieldKind::Bits:
        for (size_t k = 0; k < x.ids.size(); ++k) {
          if (e.id != x.ids[k] || e.code != dlg::Clicked) continue;
          uint8_t* b = base();
          if (!b) return true;
          if (x.kind == FieldKind::Radios) {
            StoreField(b + x.offset, x.size, ValueOf(x, k));
          } else {
            // Loads the whole field and changes one bit, so the others survive: clearing bit 1 of
            // 7 leaves 5.
            auto v = static_cast<uint64_t>(LoadField(b + x.offset, x.size, false));
            const uint64_t bit = uint64_t{1} << ValueOf(x, k);
            v = dlg::IsChecked(h, x.ids[k]) ? (v | bit) : (v & ~bit);
            StoreField(b + x.offset, x.size, static_cast<int64_t>(v));
          }
          return true;
        }
        break;
      case FieldKind::Button:
        if (e.id != x.id || e.code != dlg::Clicked) break;
        // Passes this dialog's handle, which the nested dialog takes as its owner.
        if (x.press) x.press(h, base);
        return true;
      case FieldKind::Text: break;
    }
  }
  return false;
}

// Captures the form by reference but the Base by value, so f must outlive the dialog. An OK event
// closes it only when the form has an OK button.
void RunForm(Handle owner, const Form& f, Base base) {
  dlg::RunModal(FormTemplate(f), owner, [&f, base](Handle h, const dlg::Event& e) {
    if (e.note == dlg::Note::Init) {
      FormFill(h, f, base);
      return;
    }
    if (e.note != dlg::Note::Command) return;
    if (e.id == dlg::IdCancel || (f.ok && e.id == dlg::IdOk)) {
      dlg::EndModal(h, e.id);
      return;
    }
    FormCommand(h, f, base, e);
  });
}

// Adds the offset at each call, not once, and passes null through. Offsets add up when nested: 60
// for a fire's target and 12 for its boxes reach byte 72 of the fire record.
Base At(Base base, int offset) {
  return [base, offset]() -> uint8_t* {
    uint8_t* b = base ? base() : nullptr;
    return b ? b + offset : nullptr;
  };
}

}  // namespace ed
