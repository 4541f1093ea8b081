// Shared texts of the table-driven dialogs (Shift-JIS).
namespace ed {

// An index outside 0..14 gives an empty string, so callers may pass an unchecked value; 14 gives
// the last name. The returned text is static and is not freed.
const char* AttributeName(int i) {
  static const char* const kNames[15] = {"ノーマル", "左右反転", "上下反転", "半透明", "１００％加算",
                                         "　５０％加算", "　２５％加算", "１００％減算", "　５０％減算",
                                         "　２５％減算", "タイルパターン", "アルファブレンド", "加算アルファ",
                                         "塗りつぶし", "フェード"};
  return i >= 0 && i < 15 ? kNames[i] : "";
}
const char* OkText() { return "OK"; }
const char* CancelText() { return "キャンセル"; }

}  // namespace ed
