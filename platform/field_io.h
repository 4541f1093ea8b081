// Field visitors over plat::ByteReader and plat::ByteWriter, for formats whose
// records are stored field after field in declaration order.
//
// A format describes its record once, as a function template that calls a
// visitor on each field in stored order; FieldReader fills the fields from a
// reader and FieldWriter stores them, so reading and writing cannot drift
// apart. Arrays are visited element by element; char is stored as one byte.
//
//   template <class F, class S>
//     requires plat::FieldsOf<S, Point>
//   void Fields(F& f, S& p) { f(p.x), f(p.y); }
//
//   plat::FieldReader in{reader};   Fields(in, point);
//   plat::FieldWriter out{writer};  Fields(out, point);  // point may be const
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/bytes.h"

namespace plat {

struct FieldReader {
  ByteReader& r;
  void operator()(uint8_t& v) { v = r.U8(); }
  void operator()(int8_t& v) { v = r.I8(); }
  void operator()(char& v) { v = static_cast<char>(r.U8()); }
  void operator()(uint16_t& v) { v = r.U16(); }
  void operator()(int16_t& v) { v = r.I16(); }
  void operator()(uint32_t& v) { v = r.U32(); }
  void operator()(int32_t& v) { v = r.I32(); }
  template <class T, size_t N>
  void operator()(T (&a)[N]) {
    for (T& x : a) (*this)(x);
  }
};

struct FieldWriter {
  ByteWriter& w;
  void operator()(const uint8_t& v) { w.U8(v); }
  void operator()(const int8_t& v) { w.I8(v); }
  void operator()(const char& v) { w.U8(static_cast<uint8_t>(v)); }
  void operator()(const uint16_t& v) { w.U16(v); }
  void operator()(const int16_t& v) { w.I16(v); }
  void operator()(const uint32_t& v) { w.U32(v); }
  void operator()(const int32_t& v) { w.I32(v); }
  template <class T, size_t N>
  void operator()(const T (&a)[N]) {
    for (const T& x : a) (*this)(x);
  }
};

// S is the record T, const (for a writer) or not (for a reader): the
// constraint of a record's field description.
template <class S, class T>
concept FieldsOf = std::is_same_v<std::remove_const_t<S>, T>;

}  // namespace plat
