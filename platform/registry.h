// The settings store in place of the registry: named values under key paths,
// kept in one file under $XDG_CONFIG_HOME/veltrane (or ~/.config/veltrane),
// written atomically after every change. Failures are reported by the result.
// A store file that exists but cannot be read is never written over in that
// run (writes fail): replacing it would lose every value it holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::reg {

enum class Type : uint32_t { String = 1, Binary = 3, Dword = 4, MultiString = 7 };

// Reads a value into buf (at most cap bytes are written). *size receives the
// stored size. False when the key or value is missing.
bool Read(const std::string& key, const std::string& name, void* buf, size_t cap, size_t* size = nullptr,
          Type* type = nullptr);

// Stores a value; false when the store cannot be written.
bool Write(const std::string& key, const std::string& name, Type type, const void* data, size_t size);

// Removes a value or (name empty) a whole key with its sub-keys.
bool Delete(const std::string& key, const std::string& name);

// True when the key (ignoring case) or one of its sub-keys holds a value.
bool KeyExists(const std::string& key);

// The store's file (host path).
std::string StorePath();

// Tests point the store at a folder of their own.
void SetStoreFolder(const std::string& hostFolder);

}  // namespace plat::reg
