/*
 * Defines the texts the setup pages and messages show, some of them printf formats whose arguments
 * must match in number and order. The include is needed for linking: a namespace-scope const array
 * is internal to its file unless an extern declaration comes first.
 */
#include "setup/texts.h"

namespace setup::text {

const char kCaption[] = "VELTRANE ULX セットアップ";
const char kInstall[] = "インストール";
const char kRemove[] = "削除";
const char kStart[] = "起動";
const char kQuit[] = "終了";
const char kBrowse[] = "参照...";
// The sizes here and in the next text are fixed wording, so they need a manual edit when the file
// lists change.
const char kFull[] = "フルインストール (空き容量1.6GB必要)";
const char kMinimal[] = "最小インストール (空き容量900M必要)";
const char kBegin[] = "開始";
const char kBack[] = "戻る";
const char kDestNote[] = "インストール先に%sフォルダを作成し、そこにインストールします";
const char kDestGroup[] = "インストール先";
const char kKindGroup[] = "インストール方法";
const char kMark[] = "※";
const char kCdNote[] = "※BGM、ムービーをCD-ROMから再生します";
const char kAbort[] = "中断";
const char kAskAbort[] = "インストールを中断しますか？";
const char kConfirm[] = "確認";
const char kAskFull[] = "%sに%sフォルダを作成して\nそこへフルインストールします。よろしいですか？";
const char kAskMinimal[] = "%sに%sフォルダを作成して\nそこへ最小インストールします。よろしいですか？";
const char kAskShort[] = "インストール先のディスク容量が足りません。強行しますか？";
const char kAskUninstall[] = "アンインストールしますか？";
// In Shift-JIS "Disc2" and ten two-byte characters plus the NUL take 26 of the 32 bytes; in UTF-8
// they would need 36 and not compile.
const char kDiscPrompt[4][32] = {"Discをセットしてください", "Disc2をセットしてください", "Disc3をセットしてください",
                                 "Disc4をセットしてください"};
const char kDiscCaption[] = "ディスク交換";
const char kDone[] = "インストールが完了しました。";
const char kEnd[] = "終了";
const char kCopying[] = "%sをコピー中...";
// The total comes first: 10 and 3 read as 3 of 10 files copied.
const char kCopied[] = "%dファイル中%dファイルコピー完了";
const char kCopyFailed[] = "%sのコピーに失敗しました";
const char kBrowseTitle[] = "インストール先";
const char kNotAbsolute[] = "インストール先は / で始まるフォルダを指定してください";
const char kBadFolder[] = "インストール先のフォルダが正しくないため、何も削除しませんでした";
const char kNotRecorded[] = "インストール情報を記録できませんでした";
const char kNoEntry[] = "メニューの項目を作成できませんでした";
const char kStartFailed[] = "%sを起動できませんでした";
const char kRefused[] = "このフォルダにはインストールできません";

}  // namespace setup::text
