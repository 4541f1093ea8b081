// Texts of the host (CP932).
#pragma once

extern const char kHostSaveQuestion[];        // "セーブしますか？"
extern const char kHostItemObtainedFormat[];  // "『%s』を手に入れました"
extern const char kHostDevelopedFormat[];     // "『%s』の開発が完了しました"

// The title scenario and the scene-replay scenarios.
inline constexpr const char* kHostTitleScenario = "Title.bin";
inline constexpr const char* kHostReplayScenarioFormat = "Replay%02d.bin";
