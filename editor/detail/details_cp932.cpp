// The phase detail dialogs: each a table of the sub-record's fields.
#include <cstddef>

#include "editor/detail/details.h"

namespace ed {

namespace dlg = plat::dlg;

// The edited bytes are the battle world's records: every offset the dialogs
// use is pinned here against its layout.
static_assert(offsetof(WazaSpeedCalc, slowOwn) == 12 && offsetof(WazaDirCalc, rates) == 20 &&
              offsetof(WazaJumpCalc, minHeight) == 16 && offsetof(WazaJumpCalc, rates) == 20 &&
              offsetof(WazaZoomCalc, step) == 10 && offsetof(WazaCameraCalc, values) == 2 &&
              offsetof(WazaEftSpec, frequency) == 3 && offsetof(WazaEftSpec, box) == 4 &&
              offsetof(WazaHit, hitWait) == 10 && offsetof(WazaHit, vibration) == 14 &&
              offsetof(WazaHit, timedExplosion) == 16 && offsetof(WazaHit, hurtVoice) == 20 &&
              offsetof(WazaHit, bulletEffect) == 28 && offsetof(WazaRecoil, speed) == 6 &&
              offsetof(WazaRecoil, launch) == 12 && offsetof(WazaRecoil, launchDown) == 13 &&
              offsetof(WazaFire, flags) == 6 && offsetof(WazaFire, flags2) == 7 && offsetof(WazaFire, direction) == 12 &&
              offsetof(WazaFire, loops) == 14 && offsetof(WazaFire, simultaneous) == 16 &&
              offsetof(WazaFire, interval) == 22 && offsetof(WazaFire, angle) == 28 &&
              offsetof(WazaFire, random) == 36 && offsetof(WazaFire, randomStep) == 40 &&
              offsetof(WazaFire, position) == 44 && offsetof(WazaFire, positionStep) == 48 &&
              offsetof(WazaFire, height) == 52 && offsetof(WazaFire, heightStep) == 56 &&
              offsetof(WazaVibration, size) == 2 && offsetof(WazaAfterimage, step) == 10 &&
              offsetof(WazaLockSpec, depth1) == 4 && offsetof(WazaLockSpec, depth2) == 8 &&
              offsetof(WazaLockSpec, boxMode) == 12 && offsetof(WazaLockSpec, boxMask) == 14);

namespace {

// Placeholder text for choices without a name. FormTemplate gives an empty text to an id that has
// no entry in texts, so filling the gaps with this keeps such radios and check boxes readable.
constexpr const char* kU = "(未定)";
std::vector<const char*> Undefined(size_t n) { return std::vector<const char*>(n, kU); }
// Pads a list of names with kU up to total, so that each id made by Ids has a text at the same
// index. Five names with a total of 8 gain three placeholders; a list that is already long enough
// comes back unchanged.
std::vector<const char*> With(std::vector<const char*> named, size_t total) {
  while (named.size() < total) named.push_back(kU);
  return named;
}
// Builds n consecutive control ids: Ids(5100, 8) gives 5100 to 5107. The position in the list
// matters as much as the id, because a group without its own values list stores the index of the
// clicked id, or takes that index as the bit number.
std::vector<int> Ids(int first, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}
// Replaces the field's list of disabled controls; it does not add to it. The entries are control
// ids, not indices. FormTemplate turns them into the Disabled style, while FormFill still checks a
// disabled radio or box when the record holds its value, so existing data stays visible.
Field Off(Field f, std::vector<int> ids) {
  f.disabled = std::move(ids);
  return f;
}
// 359 * 256 = 91904, so an angle step stays below one full turn in either direction. The limit
// does not fit a signed 16-bit field, so the fields bounded by it are four bytes wide.
// ShotFireForm applies the same limit to its position and height steps.
constexpr int64_t kA = 91904;  // increments in 8.8 degrees


}  // namespace

// The Form is a function-local static, built on the first call and kept until the program ends.
// RunForm's handler holds only a reference to it, so a Form with a shorter life would dangle while
// the dialog is open. The record is three pairs of signed words at 0 to 10, then three signed
// bytes at 12 to 14. The word ranges have to reach -32768, because the label gives that value the
// meaning "do not update".
const Form& SpeedForm() {
  static const Form f{167, "計算（速度）", 90, 69,
                      {Num("初期値", 1523, 0, 2, true, -32768, 32767), Num("", 1524, 2, 2, true, -32768, 32767),
                       Num("最終値", 1525, 4, 2, true, -32768, 32767), Num("", 1526, 6, 2, true, -32768, 32767),
                       Num("増分", 1527, 8, 2, true, -32768, 32767), Num("", 1528, 10, 2, true, -32768, 32767),
                       Num("移", 1529, 12, 1, true, -99, 99), Num("喰", 1530, 13, 1, true, -99, 99), Num("風", 1531, 14, 1, true, -99, 99),
                       Label("※-32768で更新しない")}};
  return f;
}

// Byte 0 holds the chosen type as 0 to 7, byte 1 eight flags. The words at 2 to 8 stop at 360
// upwards but go down to -32768, which the label defines as "do not change" and not as an angle.
// The steps are four-byte fields at 12 and 16, so bytes 10 and 11 are skipped.
const Form& MoveDirForm() {
  static const Form f{168, "計算（移動方向）", 95, 275,
                      {Radios("移動ﾀｲﾌﾟ", Ids(5100, 8),
                              {"前回の設定", "現在の進行方向", "ﾛｯｸｵﾝした敵方向", "壁避け", "壁避け(敵ｻｰﾁ)",
                               "常に標的位置", "先頭ﾚｰｻﾞｰ角度", "未定"},
                              0),
                       Bits("", Ids(4000, 8),
                            With({"最短ﾙｰﾄ自動ﾁｪｯｸ", "常に方向ﾁｪｯｸ", "常に標的位置＋α", "方向間隔で速度減少",
                                  "最終値：ﾗﾝﾀﾞﾑ間なし"},
                                 8),
                            1),
                       Num("初期値", 1532, 2, 2, true, -32768, 360), Num("", 1533, 4, 2, true, -32768, 360),
                       Num("最終値", 1534, 6, 2, true, -32768, 360), Num("", 1535, 8, 2, true, -32768, 360),
                       Num("増分", 1536, 12, 4, true, -kA, kA), Num("", 1537, 16, 4, true, -kA, kA),
                       Num("移", 1538, 20, 1, true, -99, 99), Num("喰", 1539, 21, 1, true, -99, 99),
                       Num("風", 1540, 22, 1, true, -99, 99), Label("※-32768：変更しない")}};
  return f;
}

// Uses the same offsets as MoveDirForm, but its angle words take the whole signed 16-bit range. Id
// 1557 is the fourth facing type, so value 3 is shown when a record has it but cannot be picked
// here.
const Form& FacingForm() {
  static const Form f{169, "計算（チップ方向）", 89, 265,
                      {Off(Radios("向きﾀｲﾌﾟ", Ids(1554, 4), {"向き修正なし", "ﾛｯｸｵﾝした敵方向", "移動方向(空中用)", "敵座標（１回）"}, 0),
                           {1557}),
                       Bits("", Ids(1037, 8), With({"最短ﾙｰﾄ自動ﾁｪｯｸ", "常に方向ﾁｪｯｸ"}, 8), 1),
                       Num("初期値", 1545, 2, 2, true, -32768, 32767), Num("", 1546, 4, 2, true, -32768, 32767),
                       Num("最終値", 1547, 6, 2, true, -32768, 32767), Num("", 1548, 8, 2, true, -32768, 32767),
                       Num("増分", 1549, 12, 4, true, -kA, kA), Num("", 1550, 16, 4, true, -kA, kA),
                       Num("移", 1551, 20, 1, true, -99, 99), Num("喰", 1552, 21, 1, true, -99, 99),
                       Num("風", 1553, 22, 1, true, -99, 99)}};
  return f;
}

// Lays other meanings over the offsets of FacingForm: the words at 2 and 4 are the angle
// difference from the previous branch, and those at 6 and 8 the start and end of the wave. A
// change to the layout therefore concerns both forms. Disabled id 1802 is bit 1 of the flags, a
// bit that FacingForm leaves open to editing.
const Form& LaserFacingForm() {
  static const Form f{178, "計算（チップ方向：レーザー用）", 129, 265,
                      {Off(Radios("向きﾀｲﾌﾟ", Ids(1793, 4), {"ノーマル", "ウネウネ", kU, kU}, 0), {1793, 1794}),
                       Off(Bits("", Ids(1801, 8), With({"増分：ﾗﾝﾀﾞﾑ間なし", "常に方向ﾁｪｯｸ", "ｳﾈｳﾈ増分：常にﾗﾝﾀﾞﾑ"}, 8), 1),
                           {1802}),
                       Num("前の枝との角度差分", 1809, 2, 2, true, -32768, 32767), Num("", 1812, 4, 2, true, -32768, 32767),
                       Num("ｳﾈｳﾈ：開始/終了", 1810, 6, 2, true, -32768, 32767), Num("", 1813, 8, 2, true, -32768, 32767),
                       Num("ｳﾈｳﾈ：増分", 1811, 12, 4, true, -kA, kA), Num("", 1814, 16, 4, true, -kA, kA),
                       Num("移", 1815, 20, 1, true, -99, 99), Num("喰", 1816, 21, 1, true, -99, 99),
                       Num("風", 1817, 22, 1, true, -99, 99)}};
  return f;
}

// By its labels the jump follows a quadratic curve. The signed bytes at 1 and 2 are the start
// position of x; the words from 4 to 14 describe the increment of x, which has an initial value, a
// final value and a step of its own. The two Label entries are plain text that separates these
// groups and never touches the record. Byte 3 is not edited. Limits differ inside the group: the
// words at 6, 8 and 10 stop at 9999 either way, their neighbours use the full range.
const Form& JumpForm() {
  static const Form f{170, "計算（ジャンプ）", 103, 235,
                      {Bits("", Ids(1724, 8),
                            With({"ﾊﾞｳﾝﾄﾞ(1/2)", "最低高さを直値に", "軌道をそのままに", "高さ差分を強引に足す",
                                  "上昇・下降ﾘﾐｯﾄ解除"},
                                 8),
                            0),
                       Label("二次関数の x 開始位置"), Num("初期値", 1577, 1, 1, true, -128, 127),
                       Num("", 1580, 2, 1, true, -128, 127), Label("二次関数の x の増分"),
                       Num("初期値", 1571, 4, 2, true, -32768, 32767), Num("", 1572, 6, 2, true, -9999, 9999),
                       Num("最終値", 1573, 8, 2, true, -9999, 9999), Num("", 1574, 10, 2, true, -9999, 9999),
                       Num("増分", 1575, 12, 2, true, -32768, 32767), Num("", 1576, 14, 2, true, -32768, 32767),
                       Num("最低高さ差分", 1578, 16, 2, true, -32768, 32767), Num("", 1581, 18, 2, true, -32768, 32767),
                       Num("移", 1568, 20, 1, true, -99, 99), Num("喰", 1569, 21, 1, true, -99, 99),
                       Num("風", 1570, 22, 1, true, -99, 99)}};
  return f;
}

// Unlike the speed and zoom forms, initial value, final value and step are single words here, at
// 2, 4 and 6, not pairs. None of the eight flags has a name, yet they are not disabled, so a click
// still changes its bit in byte 1.
const Form& CameraForm() {
  static const Form f{171, "計算（カメラ）", 89, 219,
                      {Radios("カメラ移動", Ids(6200, 5), {"変化なし", "自分と標的の間へ", "ヒット位置へ", "自分の位置へ", "敵の位置へ"}, 0),
                       Bits("", Ids(1574, 8), Undefined(8), 1), Num("初期値", 1582, 2, 2, true, -32768, 32767),
                       Num("最終値", 1583, 4, 2, true, -32768, 32767), Num("増分", 1584, 6, 2, true, -32768, 32767)}};
  return f;
}

// Type at 0, flags at 1, then three pairs of words: 2 and 4 initial, 6 and 8 final, 10 and 12
// step. Values 2 and 3 of the type are disabled, which leaves "none" and "process". HitForm opens
// this form 34 bytes into its own record, so the offsets must stay relative to the zoom record.
const Form& ZoomForm() {
  static const Form f{172, "計算（ズーム）", 90, 219,
                      {Off(Radios("ﾀｲﾌﾟ", Ids(1585, 4), {"なし", "処理する", kU, kU}, 0), {1587, 1588}),
                       Bits("", Ids(1590, 8), Undefined(8), 1), Num("初期値", 1710, 2, 2, true, -32768, 32767),
                       Num("", 1711, 4, 2, true, -32768, 32767), Num("最終値", 1712, 6, 2, true, -32768, 32767),
                       Num("", 1713, 8, 2, true, -32768, 32767), Num("増分", 1714, 10, 2, true, -32768, 32767),
                       Num("", 1715, 12, 2, true, -32768, 32767)}};
  return f;
}

// The combo stores its row minus one: row 0 writes -1, row 1 writes effect 0. Byte 2 of the record
// has no field here. The scale at 3 is an unsigned byte, so 255 survives a round trip, whereas the
// box number at 4 is signed and may be negative. The closing true gives the dialog an OK button
// beside Cancel.
const Form& EffectForm() {
  static const Form f{173, "計算（エフェクト）", 143, 55,
                      {Combo("番号", 1613, Filler::Effect, 0, 2), Num("出現規模", 1615, 3, 1, false, 0, 255, false),
                       Num("判定番号", 1616, 4, 1, true, -99, 99)},
                      true};
  return f;
}

// A record of three single bytes: where the shake happens (0 to 3), the stop time and the size.
// The last two are signed, and their limits of -128 and 127 are exactly what one byte can hold.
const Form& VibrationForm() {
  static const Form f{175, "計算（振動）", 89, 105,
                      {Radios("振動させる個所", Ids(1732, 4), {"なし", "初回", "着地時", "弾発射時"}, 0),
                       Num("停止時間", 1737, 1, 1, true, -128, 127), Num("振動規模", 1739, 2, 1, true, -128, 127)}};
  return f;
}

// Shares the offsets of ZoomForm, from the type at 0 to the second step word at 12. Only the
// fourth type, value 3, is disabled, so "none" and the two named afterimages can be chosen.
const Form& AfterimageForm() {
  static const Form f{186, "計算（残像）", 91, 225,
                      {Off(Radios("ﾀｲﾌﾟ", Ids(1893, 4), {"なし", "ノーマル残像", "色残像", kU}, 0), {1896}),
                       Bits("", Ids(1904, 8), Undefined(8), 1), Num("初期値", 1898, 2, 2, true, -32768, 32767),
                       Num("", 1899, 4, 2, true, -32768, 32767), Num("最終値", 1900, 6, 2, true, -32768, 32767),
                       Num("", 1901, 8, 2, true, -32768, 32767), Num("増分", 1902, 10, 2, true, -32768, 32767),
                       Num("", 1903, 12, 2, true, -32768, 32767)}};
  return f;
}

// The hit record holds further records, and each button opens a form on one of them through At: an
// effect at 22, a second effect at 28 and a zoom at 34. The nested dialog writes straight into the
// same hit record, so nothing has to be copied back when it closes. Of the damage types only value
// 0 can be picked. The hurt-voice chance is limited to 0 to 100, though its byte could hold more.
const Form& HitForm() {
  static const Form f{107, "技：ヒット情報(WAZA_HIT)", 155, 209,
                      {Off(Bits("", Ids(1500, 8),
                                {"ﾋｯﾄ中も高さ可変", "鉄と鉄のぶつかるSE", "ﾀﾞﾒｰｼﾞ大ﾎﾞｲｽ", "装甲へのﾀﾞﾒｰｼﾞ2倍",
                                 "HIT規模を全弾更新", "ﾀﾞﾒｰｼﾞ処理をしない", "全ﾋｯﾄ後装甲を維持", "未定"},
                                0),
                           {1507}),
                       Radios("属性", Ids(1520, 4), {"無", "炎", "氷", "雷"}, 1),
                       Off(Radios("ﾀﾞﾒｰｼﾞﾀｲﾌﾟ", Ids(1517, 3), {"NORMAL", "未定", "未定"}, 2), {1518, 1519}),
                       Num("威力", 1524, 4, 2, true, 0, 9999), Num("最低威力", 1526, 6, 2, true, 0, 9999),
                       Num("ｺﾝﾎﾞ補正", 1528, 8, 2, true, 0, 9999), Num("ﾋｯﾄｳｪｲﾄ", 1515, 10, 1, false, 0, 255),
                       Num("HIT規模", 1513, 11, 1, false, 0, 255), Num("HIT数(ｷｬﾗ)", 1509, 12, 1, false, 0, 255),
                       Num("HIT数(兵器)", 1511, 13, 1, false, 0, 255), Num("振動規模", 1512, 14, 2, true, 0, 9999),
                       Num("時限爆破", 1542, 16, 2, true, 0, 9999, false), Combo("効果音", 1547, Filler::Se, 18, 2),
                       Num("やられ声確率", 1529, 20, 1, true, 0, 100, false),
                       Button("ｴﾌｪｸﾄ：ﾒｶ", 1040, [](Handle h, const Base& b) { RunForm(h, EffectForm(), At(b, 22)); }),
                       Button("ｴﾌｪｸﾄ：弾", 1042, [](Handle h, const Base& b) { RunForm(h, EffectForm(), At(b, 28)); }),
                       Button("拡大縮小", 1041, [](Handle h, const Base& b) { RunForm(h, ZoomForm(), At(b, 34)); })}};
  return f;
}

// Ids(1607, 6) disables 1607 to 1612, so of the seven flags only bit 0 can be changed. The
// direction group disables its last three ids, 1038 to 1040, which carry the placeholder text;
// values 0 to 4 remain. The speed triple sits in words at 6, 8 and 10.
const Form& RecoilForm() {
  static const Form f{164, "技：のけぞり情報(WAZA_NOKE)", 95, 389,
                      {Off(Bits("", Ids(1606, 7), With({"親速度>のけぞり速度"}, 7), 0), Ids(1607, 6)),
                       Off(Radios("のけぞり方向", Ids(1033, 8),
                                  With({"のけぞらない", "自分→相手", "自分の移動方向", "自分の親→相手", "大元のﾒｶ→相手"}, 8), 1),
                           {1038, 1039, 1040}),
                       Num("吹き飛び蓄積量", 1533, 2, 1, false, 0, 100, false), Num("のけぞり回数", 1532, 3, 1, true, -128, 127),
                       Num("移動妨害率", 1602, 4, 1, true, -99, 99), Num("初期値", 1603, 6, 2, true, -9999, 9999),
                       Num("最終値", 1604, 8, 2, true, -9999, 9999), Num("増分", 1605, 10, 2, true, -9999, 9999),
                       Num("規模", 1534, 12, 1, true, -9999, 9999), Num("規模(ﾀﾞｳﾝ時)", 1535, 13, 1, true, -9999, 9999)}};
  return f;
}

// The offsets count from the start of the fire record, not from byte 7, so the caller passes its
// Base unshifted. The direction ids jump from 1037 to 1046 because the flags occupy 1038 to 1045,
// and FormCommand finds a field by id. Its stored values are listed explicitly too: the fifth
// radio writes 4, the sixth 13. From 16 on, the fields come in threes with only the first
// labelled; for the angle these are words at 28 and 30 and a four-byte step at 32.
const Form& ShotFireForm() {
  static const Form f{174, "指定方向に発射", 199, 325,
                      {Bits("", Ids(1038, 8),
                            {"１発単位で更新（角度補正）", "１発単位で更新（ﾗﾝﾀﾞﾑ角度）", "角度補正往復ﾙｰﾌﾟ",
                             "発射目標(相対座標)をメカ座標→標的座標に", "親ﾁｯﾌﾟ反転時、角度補正の値をﾁｯﾌﾟに対応",
                             "１発単位で更新（座標補正）", "１発単位で更新（高さ補正）", "未定"},
                            7),
                       Radios("発射方向", {1033, 1034, 1035, 1036, 1037, 1046, 1047, 1048},
                              {"追尾", "相対位置", "絶対位置", "前回の弾方向", "未定", "未定", "未定", "未定"}, 12, 1,
                              {0, 1, 2, 3, 4, 13, 14, 15}),
                       Radios("ﾁｯﾌﾟ向き", Ids(1049, 8), With({"発射方向", "標的方向", "親方向"}, 8), 13),
                       Num("ループ数", 1667, 14, 2, true, 0, 9999, false),
                       Num("同時発射数", 1703, 16, 2, true, 0, 9999, false), Num("", 1704, 18, 2, true, 0, 9999, false),
                       Num("", 1705, 20, 2, true, -32768, 32767),
                       Num("発射間隔", 1706, 22, 2, true, 0, 9999, false), Num("", 1707, 24, 2, true, 0, 9999, false),
                       Num("", 1708, 26, 2, true, -32768, 32767),
                       Num("角度補正", 1712, 28, 2, true, -32768, 32768), Num("", 1713, 30, 2, true, -32768, 32768),
                       Num("", 1714, 32, 4, true, -kA, kA),
                       Num("ﾗﾝﾀﾞﾑ角度", 1709, 36, 2, true, -32768, 32768), Num("", 1710, 38, 2, true, -32768, 32768),
                       Num("", 1711, 40, 4, true, -kA, kA),
                       Num("座標補正", 1722, 44, 2, true, -32768, 32767), Num("", 1723, 46, 2, true, -32768, 32767),
                       Num("", 1724, 48, 4, true, -kA, kA),
                       Num("高さ補正", 1719, 52, 2, true, -32768, 32767), Num("", 1720, 54, 2, true, -32768, 32767),
                       Num("", 1721, 56, 4, true, -kA, kA)}};
  return f;
}

// Edits the same fire record as ShotFireForm, with some bytes read differently: the word at 14 is
// a maximum count that may be negative, and the direction group stores plain indices 0 to 7.
// Angles are held to 359 either way. The form ends with the step at 40; the position and height
// corrections from 44 on appear only in ShotFireForm.
const Form& LaserFireForm() {
  static const Form f{179, "指定方向に発射", 143, 329,
                      {Bits("", Ids(1852, 8),
                            With({"１発単位で更新（角度補正）", "１発単位で更新（ﾗﾝﾀﾞﾑ角度）", "角度補正往復ﾙｰﾌﾟ",
                                  "最大数で開始し、発射数だけ減らす"},
                                 8),
                            7),
                       Radios("発射方向", Ids(1948, 8), With({"追尾", "相対位置", "絶対位置", "前回の弾方向"}, 8), 12),
                       Radios("ﾁｯﾌﾟ向き", Ids(1956, 8), With({"発射方向", "標的方向", "親方向"}, 8), 13),
                       Num("最大出現数", 1839, 14, 2, true, -9999, 9999),
                       Num("同時発射数", 1840, 16, 2, true, 0, 9999, false), Num("", 1841, 18, 2, true, 0, 9999, false),
                       Num("", 1842, 20, 2, true, -32768, 32767),
                       Num("発射間隔", 1843, 22, 2, true, 0, 9999, false), Num("", 1844, 24, 2, true, 0, 9999, false),
                       Num("", 1845, 26, 2, true, -32768, 32767),
                       Num("角度補正", 1846, 28, 2, true, -359, 359), Num("", 1847, 30, 2, true, -359, 359),
                       Num("", 1848, 32, 4, true, -kA, kA),
                       Num("ﾗﾝﾀﾞﾑ角度", 1849, 36, 2, true, -359, 359), Num("", 1850, 38, 2, true, -359, 359),
                       Num("", 1851, 40, 4, true, -kA, kA)}};
  return f;
}

// Two target types are kept in bytes 1 and 2, each with its own depth in the four-byte fields at 4
// and 8. The lists are similar but not equal: value 1 is "self" in the first and undefined in the
// second. Ids 1777 and 1811 are both index 12, so the nearest-object target is disabled in both.
// The button hands the four bytes at 12 to RunBoxSelection.
const Form& TargetForm() {
  static const Form f{176, "計算（標的）", 174, 299,
                      {Off(Bits("", Ids(1833, 8), With({"ｚ軸は変更しない", "判定ではなく座標差分を採用", "処理しない"}, 8), 0),
                           {1835}),
                       Off(Radios("標的ﾀｲﾌﾟ①", Ids(1765, 16),
                                  {"前回の設定(更新)", "自分", "親", "ﾛｯｸ座標1(原点)", "ﾛｯｸ座標2(移動目標)",
                                   "ﾛｯｸ座標3(攻撃目標)", "弾(前)", "弾(後)", "弾(最初)", "弾(最後)", "大元の親であるメカ",
                                   "現情報＋相対座標", "最も近い物体(OBJ)", "ヒットした物体", "発射目標(固定)",
                                   "前回の設定(非更新)"},
                                  1),
                           {1777}),
                       Off(Radios("標的ﾀｲﾌﾟ②", Ids(1799, 16),
                                  {"なし", "未定", "親", "ﾛｯｸ座標1(原点)", "ﾛｯｸ座標2(移動目標)", "ﾛｯｸ座標3(攻撃目標)",
                                   "弾(前)", "弾(後)", "弾(最初)", "弾(最後)", "大元の親であるメカ", "未定",
                                   "最も近い物体(OBJ)", "ヒットした物体", "発射目標(固定)", "未定"},
                                  2),
                           {1811}),
                       Num("階層の深さ", 1790, 4, 4, true, -32768, 32767), Num("階層の深さ", 1815, 8, 4, true, -32768, 32767),
                       Button("判定", 1042, [](Handle h, const Base& b) { RunBoxSelection(h, At(b, 12)); })}};
  return f;
}

}  // namespace ed
