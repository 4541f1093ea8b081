// Whole archive members and streams read into memory, capped at what a format
// can hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class FileStream;
class PacArchive;

// The bytes from the stream's position to its end; false (reported with the
// label) when there are more than maxSize or the read comes up short.
bool ReadStreamBytes(FileStream& stream, size_t maxSize, std::vector<uint8_t>& out, const char* label);
// The whole member; false when it is missing (not reported), larger than
// maxSize or unreadable (reported).
bool ReadMemberBytes(PacArchive* archive, const char* name, size_t maxSize, std::vector<uint8_t>& out);
