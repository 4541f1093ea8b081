// The voice notice's texts by event kind, in CP932.
#pragma once

extern const char* const kNoticeLabels[6];
extern const char* const kNoticeSubtitles[6];
