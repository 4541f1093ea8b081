// Data of the encyclopedia, the galleries and the music room for tests and
// the demo: info-table rows (DatabaseInfo, CGInfo, SceneInfo, BGMInfo,
// ItemInfo and the event-picture rows), their animations, thumbnails and sounds.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {


// Info-table rows as stored.
std::vector<uint8_t> DatabaseInfoRowBytes(int32_t face, const std::string& name, const std::array<std::string, 4>& pages);
// Variant ids in order; the other columns -1.
std::vector<uint8_t> CgInfoRowBytes(const std::vector<int32_t>& ids);
// Thumbnail numbers in order; the others -1.
std::vector<uint8_t> SceneInfoRowBytes(const std::array<uint32_t, 4>& flowRows, const std::string& title,
                        const std::vector<int32_t>& thumbs);
std::vector<uint8_t> BgmInfoRowBytes(const std::string& member, int32_t loopStart);
std::vector<uint8_t> VisualInfoRowBytes(const std::string& base);
// ItemInfo row: kind 0..4, name, description and hint (each cut to its field).
std::vector<uint8_t> ItemInfoRowBytes(uint32_t kind, const std::string& name, const std::string& description,
                                      const std::string& hint);

// The event pictures behind the galleries and the music room: VisualInfo
// rows 916, 917 and 918 and the member names of their pictures.
constexpr int32_t kGalleryBackgroundFirst = 916;
const char* GalleryBackgroundName(int32_t row);  // "CgBack916.bmp" ...

// "Database.ani" over "DatabaseSheet.bmp" (256 x 192): sequences 0 to 5 the
// 49 frame pieces (16 x 8 each, as many ticks as the layout uses), 6 two
// more pieces, 7 one spare, 8 the page box's label parts (ticks 0 to 7, 16 x
// 16), 9 the progress block (12 x 8), 10 the access panel (ticks 0 to 5, 16 x
// 16), 11 the stamps (ticks 0 to 2, 32 x 16, hot spot at the centre), 12 the
// stream's glyphs (ticks 0 to 37, 8 x 8), 13 the value panel (64 x 32, hot
// spot at the centre), 14 the values (ticks 0 to 9, 16 x 16, centred).
std::vector<uint8_t> DatabaseAniBytes();
// "DatabaseFace.ani" over "DatabaseFaceSheet.bmp": sequence 0, ticks 0 to 7,
// 48 x 48 faces.
std::vector<uint8_t> DatabaseFaceAniBytes();
// "CGMode.Ani" over "CGModeSheet.bmp": sequences 0 and 1 a 64 x 16 tab,
// sequence 2 the exit tab (tick 0, 48 x 16) and the digits 1 to 11 (ticks 1
// to 11, 8 x 12), sequence 3 the slash (8 x 12).
std::vector<uint8_t> CgModeAniBytes();
// "SoundMode.Ani" over "SoundModeSheet.bmp": sequence 0 the three tabs (32 x
// 16), 1 the row plate (120 x 26), 2 the 30 track numbers (40 x 26), 3 the
// 30 titles (100 x 8), 4 the highlight bar (298 x 26).
std::vector<uint8_t> SoundModeAniBytes();
// "Config.ani" over "ConfigSheet.bmp": sequence 0 the heading bar and the
// seven heading pictures, 1 the volume label, track (518 x 22) and fill
// (512 x 16), 2 the label bar pieces, 3 the button box pieces and rule, 4 the
// colour swatch, channel tracks and fills and the seven colour pieces, 5 a
// spare frame, 6 the item line's rule, 7 the toggle and its mark.
std::vector<uint8_t> ConfigAniBytes();
// "VoiceMessage.ani" over "VoiceMessageSheet.bmp": sequences 0..5, each the
// hexagon (tick 0, 64 x 64, centred) and the two captions (128 x 16,
// centred). "Download.ani" over "DownloadSheet.bmp": sequence 0 the halves
// (ticks 0, 1, 128 x 32, centred) and the caption (96 x 16, centred).
std::vector<uint8_t> VoiceMessageAniBytes();
std::vector<uint8_t> DownloadAniBytes();
// "RestTime.ani" over "RestTimeSheet.bmp": sequences 0 and 1, each the ten
// digits, the separator and the caption (16 x 16).
std::vector<uint8_t> RestTimeAniBytes();
// "Ranking.ani" over "RankingSheet.bmp": sequence 0 the board (32 x 8) and
// the row's two frame pictures (64 x 16), sequence 1 the ten digits (8 x 8).
std::vector<uint8_t> RankingAniBytes();
// The ending's animations, each over "<stem>Sheet.bmp": "Staffroll1.ani" and
// "Staffroll2.ani" (number 1 or 2): sequence 0, ticks 0..3, 128 x 16
// captions with the hot spot at the top left; "ENDING2_01.ANI": sequences
// 0..3 (the kinds), ticks 0..3, 32 x 32; "Hex.ani": sequence 0 one 16 x 16
// hexagon; "0101.ani": sequence 0, ticks 0..23, 8 x 8 digits.
std::vector<uint8_t> StaffRollAniBytes(int32_t number);
std::vector<uint8_t> EndingTitleAniBytes();
std::vector<uint8_t> HexCellAniBytes();
std::vector<uint8_t> BinaryDigitsAniBytes();
// An ending picture of that size (24-bit, a gradient so shifts show), and
// "Hex4.bmp" (32 x 32).
std::vector<uint8_t> EndingPictureBmpBytes(int32_t width, int32_t height);
// The diagnosis' animations: "Shindan1.ani" sequence 0, ticks 0..68, 128 x
// 32 centred; "Shindan2.ani" sequence 0, ticks 0..68, 256 x 16 centred;
// "Shindan3.ani" sequence 0 the two headers (128 x 16), 1 the eleven labels
// (96 x 16), 2 the two bullets (8 x 8), 3 the ten digits (16 x 16), 4 the six
// units (24 x 16), 5 the footer (160 x 16, centred), 6 the six ratings (64 x
// 32, centred); the guide "DiagnosisGuide.ani": one 64 x 128 frame with its
// hot spot at the centre of its bottom edge.
std::vector<uint8_t> DiagnosisAniBytes(int32_t number);
std::vector<uint8_t> DiagnosisGuideAniBytes();
constexpr const char kDiagnosisGuideAni[] = "DiagnosisGuide.ani";
// The sheets those animations name, with their member names.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ScreenSheets();

// A 128 x 96 thumbnail of one colour that follows the number (24-bit).
std::vector<uint8_t> ThumbnailBmpBytes(int32_t number);
// "Thum_Nodata.bmp": mid grey.
std::vector<uint8_t> NoDataThumbnailBmpBytes();
// A short 16-bit mono chime of `frames` frames at 22050 Hz.
std::vector<uint8_t> ChimeWavBytes(uint32_t frames = 4410);

}  // namespace testsupport
