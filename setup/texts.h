// Setup's texts, in Shift-JIS (compiled from texts_cp932.cpp).
#pragma once

namespace setup::text {

extern const char kCaption[];
extern const char kInstall[];
extern const char kRemove[];
extern const char kStart[];
extern const char kQuit[];
extern const char kBrowse[];
extern const char kFull[];
extern const char kMinimal[];
extern const char kBegin[];
extern const char kBack[];
extern const char kDestNote[];  // %s: the product word
extern const char kDestGroup[];
extern const char kKindGroup[];
extern const char kMark[];
extern const char kCdNote[];
extern const char kAbort[];
extern const char kAskAbort[];
extern const char kConfirm[];
extern const char kAskFull[];     // %s folder, %s product
extern const char kAskMinimal[];  // %s folder, %s product
extern const char kAskShort[];
extern const char kAskUninstall[];
extern const char kDiscPrompt[4][32];
extern const char kDiscCaption[];
extern const char kDone[];
extern const char kEnd[];
extern const char kCopying[];     // %s
extern const char kCopied[];      // %d total, %d done
extern const char kCopyFailed[];  // %s
extern const char kBrowseTitle[];
extern const char kNotAbsolute[];
extern const char kBadFolder[];
extern const char kNotRecorded[];
extern const char kNoEntry[];
extern const char kStartFailed[];  // %s
extern const char kRefused[];

}  // namespace setup::text
