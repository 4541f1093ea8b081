// A real-window check of the GTK dialogs: opens one dialog at (40, 60) and
// reports what the user did to it in FOLDER/state ("text=.. check=.. row=..
// ok=.."), rewritten on every change, until OK is clicked or 60 s pass.
//   dialog_window_check FOLDER
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files.h"

namespace dlg = plat::dlg;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string state = std::string(argv[1]) + "/state";
  plat::UseHeadless(false);
  dlg::Template t;
  t.id = 900;
  t.caption = "\x8a\x6d\x94\x46";  // "確認"
  t.width = 120;
  t.height = 150;
  t.font = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ Ｐゴシック"
  using K = dlg::Kind;
  t.controls = {
      {K::Static, 10, "Value", 4, 4, 40, 12, 0},
      {K::Edit, 11, "", 50, 4, 60, 12, 0},
      {K::Check, 12, "Loop", 4, 20, 100, 12, 0},
      {K::ListBox, 13, "", 4, 36, 110, 70, 0},
      {K::Button, dlg::IdOk, "OK", 4, 120, 50, 16, dlg::Default},
  };
  bool ok = false;
  const dlg::Handle h = dlg::Create(t, 0, [&](dlg::Handle, const dlg::Event& e) {
    if (e.note == dlg::Note::Command && e.id == dlg::IdOk) ok = true;
  });
  if (!h) {
    std::fprintf(stderr, "no dialog: %s\n", dlg::LastError());
    return 1;
  }
  dlg::ListAdd(h, 13, "\x8d\x73\x82\x60");  // "行Ａ"
  dlg::ListAdd(h, 13, "\x8d\x73\x82\x61");  // "行Ｂ"
  dlg::Move(h, 40, 60);
  std::string last;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    dlg::Pump(20);
    const std::string now = "text=" + dlg::GetText(h, 11) + " check=" + (dlg::IsChecked(h, 12) ? "1" : "0") +
                            " row=" + std::to_string(dlg::ListSelection(h, 13)) + " ok=" + (ok ? "1" : "0") + "\n";
    if (now != last) {
      plat::fs::AtomicReplace(state, now.data(), now.size());
      last = now;
    }
    if (ok) break;
  }
  dlg::Destroy(h);
  std::printf("%s", last.c_str());
  return ok ? 0 : 1;
}
