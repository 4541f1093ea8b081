// Failure messages of the info tables (compiled as CP932).
#include "adventure/settings/info_tables.h"

const char* const kInfoTableFailedText[kInfoTableCount] = {
    "BGM情報テーブルの初期化に失敗しました",
    "スクリプト情報テーブルの初期化に失敗しました",
    "CG情報テーブルの初期化に失敗しました",
    "ビジュアル情報テーブルの初期化に失敗しました",
    "シーン情報テーブルの初期化に失敗しました",
    "立ちキャラ情報テーブルの初期化に失敗しました",
    "章フロー情報テーブルの初期化に失敗しました",
    "フロー情報テーブルの初期化に失敗しました",
    "データベーステーブルの初期化に失敗しました",
    "アイテムテーブルの初期化に失敗しました",
};
