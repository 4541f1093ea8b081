// Blitter throughput (megapixels of destination a second) against the nearest
// operations of pixman and SDL2 on the same 565 pixel buffers. A table of
// ratios (member / peer) is printed when the run ends.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/display/blit.h"
#include "engine/display/display.h"
#include "bench/bench_options.h"
#include "platform/backend.h"
#include "platform/random.h"

namespace {

// The kind of pixel operation. It picks the SDL blend mode and the pixman operator of a peer, and
// through its name ties a member's row to that peer.
enum class Family { Copy, Key, Alpha, Add };
const char* FamilyName(Family f) {
  switch (f) {
    case Family::Copy: return "copy";
    case Family::Key: return "colour key";
    case Family::Alpha: return "alpha";
    case Family::Add: return "add";
  }
  return "?";
}

// The name is part of the buffer cache keys and of the result names, so two sizes must not share
// one.
struct Size {
  int w, h;
  const char* name;
};
const Size kSizes[] = {{32, 32, "32x32"}, {128, 128, "128x128"}, {640, 480, "640x480"}};

// Scale variants: the destination is always the size; the source is twice
// it (x0.5) or half of it (x2).
enum class Scale { None, Half, Double };
// The leading space lets the result be appended straight to a name; unscaled runs add nothing.
const char* ScaleName(Scale s) { return s == Scale::None ? "" : s == Scale::Half ? " x0.5" : " x2"; }

// Rows are packed without gaps, so a row of the source takes sw * 2 bytes, which is the pitch the
// peers are given.
struct Buffers {
  std::vector<uint16_t> src, dst;
  int sw, sh, dw, dh;
};

// Source: varied colours with a quarter of transparent runs; destination:
// another pattern. Sized for the largest source (x0.5 of 640x480).
Buffers& BuffersFor(const Size& size, Scale scale) {
  // Filled on first use for each size and scale. References into a std::map stay valid while
  // others are added, so callers may hold theirs.
  static std::map<std::string, Buffers> all;
  const std::string key = std::string(size.name) + ScaleName(scale);
  auto it = all.find(key);
  if (it != all.end()) return it->second;
  Buffers b;
  b.dw = size.w;
  b.dh = size.h;
  // For 640x480 the source is 1280x960 at x0.5 and 320x240 at x2.
  b.sw = scale == Scale::Half ? size.w * 2 : scale == Scale::Double ? size.w / 2 : size.w;
  b.sh = scale == Scale::Half ? size.h * 2 : scale == Scale::Double ? size.h / 2 : size.h;
  plat::Lcg rng(12345);
  b.src.resize(static_cast<size_t>(b.sw) * b.sh);
  for (size_t i = 0; i < b.src.size(); ++i) {
    // Of each 28 pixels the first 7 are holes and the next 21 are coloured, which gives keyed
    // blits runs to skip instead of single pixels.
    const bool hole = ((i / 7) % 4) == 0;
    // Twice a number plus one is odd, also after the cut to 16 bits, so a coloured pixel can't be
    // 0, the key colour.
    b.src[i] = hole ? 0 : static_cast<uint16_t>(rng.Next() * 2 + 1);
  }
  b.dst.resize(static_cast<size_t>(b.dw) * b.dh);
  for (auto& p : b.dst) p = static_cast<uint16_t>(rng.Next() * 2);
  return all.emplace(key, std::move(b)).first->second;
}

// The same pixels on display surfaces (headless device) for the members
// that take surfaces.
struct SurfacePair {
  // Stays null if the surface could not be made; the benchmark tests both pointers and skips
  // itself with an error.
  DDSurface* src = nullptr;
  DDSurface* dst = nullptr;
};
SurfacePair& SurfacesFor(const Size& size, Scale scale) {
  // Runs once, on the first call. The headless backend is chosen before DD_Init so that the
  // display opens on it.
  static bool device = [] {
    plat::UseHeadless(true);
    int32_t fs = 0;
    return DD_Init(640, 480, 16, fs) == 1;
  }();
  static std::map<std::string, SurfacePair> all;
  const std::string key = std::string(size.name) + ScaleName(scale);
  auto it = all.find(key);
  // Without a device, the lookup adds and returns a pair of null surfaces.
  if (it != all.end() || !device) return all[key];
  Buffers& b = BuffersFor(size, scale);
  SurfacePair p{DD_CreateSurface(b.sw, b.sh, 1), DD_CreateSurface(b.dw, b.dh, 1)};
  auto fill = [](DDSurface* s, const std::vector<uint16_t>& px, int w, int h) {
    DDSurfaceDesc d;
    if (!s || DD_Lock(s, &d) != 0) return;
    // Copied row by row, since a surface's pitch may be wider than its pixels. The pitch is in
    // bytes: 1,288 would mean a step of 644 pixels.
    for (int y = 0; y < h; ++y)
      std::copy(px.begin() + static_cast<ptrdiff_t>(y) * w, px.begin() + static_cast<ptrdiff_t>(y + 1) * w,
                d.pixels + static_cast<ptrdiff_t>(y) * (d.pitch / 2));
    DD_Unlock(s);
  };
  fill(p.src, b.src, b.sw, b.sh);
  fill(p.dst, b.dst, b.dw, b.dh);
  // Makes 0 the key, matching the holes in the source.
  if (p.src) DD_SetColorKey(p.src, 0);
  return all.emplace(key, p).first->second;
}

// --- results ---------------------------------------------------------------

struct Results {
  std::map<std::string, double> rate;  // name -> Mpx/s (last run)
  // Holds names, not rates, because rows are added at registration, before a benchmark has run. An
  // empty pixPeer means there is nothing to compare with in pixman.
  struct Row {
    std::string member, variant, size, sdlPeer, pixPeer;
  };
  std::vector<Row> rows;
  ~Results();
};
// Being a local static, it exists as soon as registration needs it during static initialisation.
// Its destructor prints the table at exit.
Results& R() {
  static Results r;
  return r;
}

// Runs the timed loop and also keeps its own clock, so that the rate can be stored for the table.
// The library may call a benchmark several times with different iteration counts; the last call's
// rate replaces the earlier ones.
template <class Fn>
void Measure(benchmark::State& state, const std::string& name, int64_t pixels, Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fn();
    // Makes the compiler treat the written pixels as used, so the work isn't dropped.
    benchmark::ClobberMemory();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Megapixels in total, which the flag divides by the time: 1,000 rounds of 32x32 are 1.024, and
  // in one millisecond that makes 1,024 Mpx/s.
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(pixels) * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
  if (secs > 0) R().rate[name] = static_cast<double>(pixels) * state.iterations() / secs / 1e6;
}

// Peers are registered, and rows refer to them, through this one function, so the strings match.
// An example is "SDL alpha+key x0.5 128x128". The pixman name has no key mark, so a keyed blend is
// set against pixman's unkeyed one.
std::string PeerName(const char* lib, Family f, bool keyed, Scale scale, const Size& size) {
  std::string n = std::string(lib) + " " + FamilyName(f);
  if (keyed && f != Family::Key && std::string(lib) == "SDL") n += "+key";
  return n + ScaleName(scale) + " " + size.name;
}

Results::~Results() {
  // With no rows there is no table to print.
  if (rows.empty()) return;
  std::printf("\n%-26s %-22s %-8s %9s %9s %6s %9s %6s\n", "member", "variant", "size", "Mpx/s", "SDL", "ratio",
              "pixman", "ratio");
  struct Worst {
    // 1e9 stands for "no ratio yet"; real ratios are taken to lie below it.
    double sdl = 1e9, pix = 1e9;
    std::string sdlAt, pixAt;
  };
  std::map<std::string, Worst> worst;
  // Keeps the members in order of first appearance, which the map, sorted by name, would lose.
  std::vector<std::string> order;
  for (const auto& row : rows) {
    // Must be put together exactly as RegisterMember does it, or the rate isn't found.
    const std::string name = row.member + " " + row.variant + " " + row.size;
    auto it = rate.find(name);
    // A benchmark that was filtered out or skipped has no rate, and its row is dropped.
    if (it == rate.end()) continue;
    const double m = it->second;
    // A peer that did not run counts as 0, which shows as ratio 0 and is kept out of the minimum
    // below.
    auto peer = [&](const std::string& p) { auto f = rate.find(p); return f == rate.end() ? 0.0 : f->second; };
    const double s = peer(row.sdlPeer), px = row.pixPeer.empty() ? 0.0 : peer(row.pixPeer);
    std::printf("%-26s %-22s %-8s %9.1f %9.1f %6.2f", row.member.c_str(), row.variant.c_str(), row.size.c_str(), m,
                s, s > 0 ? m / s : 0.0);
    if (px > 0) std::printf(" %9.1f %6.2f\n", px, m / px); else std::printf(" %9s %6s\n", "-", "-");
    if (!worst.count(row.member)) order.push_back(row.member);
    Worst& w = worst[row.member];
    // The comma joins both assignments under the if, so ratio and place change together. A member
    // at 300 against a peer at 400 gives 0.75; below 1 the member is slower.
    if (s > 0 && m / s < w.sdl) w.sdl = m / s, w.sdlAt = row.variant + " " + row.size;
    if (px > 0 && m / px < w.pix) w.pix = m / px, w.pixAt = row.variant + " " + row.size;
  }
  std::printf("\nLowest ratio of each member to its peers:\n%-26s %6s %-30s %6s %-30s\n", "member", "SDL", "at",
              "pixman", "at");
  for (const auto& m : order) {
    const Worst& w = worst[m];
    std::printf("%-26s %6.2f %-30s", m.c_str(), w.sdl < 1e9 ? w.sdl : 0.0, w.sdlAt.c_str());
    if (w.pix < 1e9) std::printf(" %6.2f %-30s\n", w.pix, w.pixAt.c_str()); else std::printf(" %6s\n", "-");
  }
}

// --- peers -----------------------------------------------------------------

void RegisterPeers() {
  // For each size and scale there are six SDL runs and three of pixman, 81 in all.
  for (const Size& size : kSizes) {
    for (Scale scale : {Scale::None, Scale::Half, Scale::Double}) {
      for (Family f : {Family::Copy, Family::Key, Family::Alpha, Family::Add}) {
        for (bool keyed : {false, true}) {
          // A keyed copy is the Key family itself, so these would repeat it under another name.
          if (keyed && (f == Family::Copy || f == Family::Key)) continue;
          const std::string name = PeerName("SDL", f, keyed, scale, size);
          // Captured by value, since the body runs long after these loops have ended.
          benchmark::RegisterBenchmark(("Blit/" + name).c_str(), [=](benchmark::State& st) {
            Buffers& b = BuffersFor(size, scale);
            // The surface borrows the buffer's pixels, and freeing it later leaves them alone.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(b.src.data(), b.sw, b.sh, 16, b.sw * 2,
                                                                SDL_PIXELFORMAT_RGB565);
            SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(b.dst.data(), b.dw, b.dh, 16, b.dw * 2,
                                                                SDL_PIXELFORMAT_RGB565);
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            if (f == Family::Key || keyed) SDL_SetColorKey(s, SDL_TRUE, 0);
            if (f == Family::Alpha) {
              SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
              // 96 of 255 is about 0.376, next to 12 / 32 = 0.375.
              SDL_SetSurfaceAlphaMod(s, 96);  // level 12 of 32, as the alpha member
            }
            if (f == Family::Add) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_ADD);
            SDL_Rect dr{0, 0, b.dw, b.dh};
            Measure(st, name, int64_t{b.dw} * b.dh, [&] {
              // SDL writes the clipped rectangle back into the one it is given, so each round
              // starts from a fresh copy.
              SDL_Rect r = dr;
              if (scale == Scale::None) SDL_BlitSurface(s, nullptr, d, &r);
              else SDL_BlitScaled(s, nullptr, d, &r);
            });
            SDL_FreeSurface(s);
            SDL_FreeSurface(d);
          })->MinTime(bench::MinTime(0.05));
        }
      }
      for (Family f : {Family::Copy, Family::Alpha, Family::Add}) {
        const std::string name = PeerName("pixman", f, false, scale, size);
        benchmark::RegisterBenchmark(("Blit/" + name).c_str(), [=](benchmark::State& st) {
          Buffers& b = BuffersFor(size, scale);
          // The stride is in bytes and pixman wants a multiple of 4, so widths must be even; the
          // narrowest here is 16 pixels, or 32 bytes.
          pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, b.sw, b.sh,
                                                       reinterpret_cast<uint32_t*>(b.src.data()), b.sw * 2);
          pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, b.dw, b.dh,
                                                       reinterpret_cast<uint32_t*>(b.dst.data()), b.dw * 2);
          if (scale != Scale::None) {
            pixman_transform_t t;
            // The transform leads from destination to source, so it holds source size over
            // destination size in 16.16 fixed point: 64 over 32 gives 131072, which is 2.0.
            pixman_transform_init_scale(&t, pixman_int_to_fixed(b.sw) / b.dw, pixman_int_to_fixed(b.sh) / b.dh);
            pixman_image_set_transform(s, &t);
            // Nearest sampling, so that pixman does no filtering work.
            pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
          }
          // Black with alpha 0x6000 of 0xffff, about 0.375. As a mask its alpha alone counts and
          // sets the strength of the blend.
          const pixman_color_t half{0, 0, 0, 0x6000};
          pixman_image_t* mask = pixman_image_create_solid_fill(&half);
          // The 565 source has no alpha, so OVER would be a plain copy without the mask passed
          // below.
          const pixman_op_t op = f == Family::Copy ? PIXMAN_OP_SRC : f == Family::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
          pixman_image_t* m = f == Family::Alpha ? mask : nullptr;
          Measure(st, name, int64_t{b.dw} * b.dh,
                  [&] { pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, b.dw, b.dh); });
          // The mask is made for each family, also where it isn't used, so it is released in each
          // case.
          pixman_image_unref(mask);
          pixman_image_unref(s);
          pixman_image_unref(d);
        })->MinTime(bench::MinTime(0.05));
      }
    }
  }
}

// --- members ---------------------------------------------------------------

// A member as the game calls it: on display surfaces, through the DD_Blt*
// functions (locking, clipping against the clip rectangle included).
using PosCall = void (*)(DDSurface* d, DDSurface* s, uint32_t mode, int32_t keyed);
using StrCall = void (*)(DDSurface* d, RECT* r, DDSurface* s, uint32_t mode, int32_t keyed);

// One line of the table further down: the calls under test and the flags that decide which
// variants are registered. The family selects the peers, not the member's exact arithmetic: the
// subtracting members are set against additive ones.
struct Member {
  const char* name;
  Family family;
  PosCall pos;   // null: no positioned form
  StrCall str;   // null: no scaled form of its own
  bool alwaysKeyed = false;  // source 0 is skipped whatever the flag
  // When false, the mirrored run of the positioned form is left out.
  bool honoursMirror = true;
  // When false, the member runs as "opaque" alone, since a keyed run would repeat it.
  bool honoursKey = true;
};

// Adds the table row and registers the benchmark under one name, which is how the printed table
// finds the rate. The surfaces are made when the benchmark runs, so registering costs little.
void RegisterMember(const Member& m, const std::string& variant, const Size& size, Scale scale, bool keyed,
                    uint32_t mirror) {
  const std::string name = std::string(m.name) + " " + variant + " " + size.name;
  // A plain copy with the key set does the work of the Key family; blends keep their family and
  // are marked as keyed in the SDL name.
  const Family peerFamily = (m.family == Family::Copy && keyed) ? Family::Key : m.family;
  // pixman has no colour key: keyed copies have no pixman peer.
  R().rows.push_back({m.name, variant, size.name, PeerName("SDL", peerFamily, keyed, scale, size),
                      peerFamily == Family::Key ? std::string() : PeerName("pixman", peerFamily, false, scale, size)});
  // The member is copied into the closure, because the table it comes from is a local array that
  // is gone when the benchmark runs.
  benchmark::RegisterBenchmark(("Blit/" + name).c_str(), [=](benchmark::State& st) {
    Buffers& b = BuffersFor(size, scale);
    SurfacePair sp = SurfacesFor(size, scale);
    if (!sp.src || !sp.dst) {
      st.SkipWithError("no display surfaces");
      return;
    }
    // The clip rectangle is shared by all blits, so it is set to this destination before timing;
    // one left by a smaller size would cut pixels that are still counted.
    DD_SetClip(0, 0, b.dw, b.dh);
    Measure(st, name, int64_t{b.dw} * b.dh, [&] {
      // Calls without a null check: the registering loop asks for a form only where the member has
      // it.
      if (scale == Scale::None) {
        m.pos(sp.dst, sp.src, mirror, keyed);
      } else {
        // Built anew in each round, as the call takes a pointer through which it could change the
        // rectangle.
        RECT r{0, 0, b.dw, b.dh};
        m.str(sp.dst, &r, sp.src, mirror, keyed);
      }
    });
  })->MinTime(bench::MinTime(0.05));
}

// The lambda captures nothing, so it converts to a plain function pointer. The call text must use
// the parameter names d, s, mode and keyed; the casts quiet warnings where a call leaves out the
// last two.
#define POS(call) [](DDSurface* d, DDSurface* s, uint32_t mode, int32_t keyed) { (void)mode, (void)keyed; call; }
#define STR(call) [](DDSurface* d, RECT* r, DDSurface* s, uint32_t mode, int32_t keyed) { (void)mode, (void)keyed; call; }
// Expands to two initialisers, the positioned and the scaled form. Extra arguments must end in a
// comma: "8, " yields "8, mode, keyed", and an empty list yields "mode, keyed".
#define PAIR(fn, fnStretch, ...)                                            \
  POS(fn(d, 0, 0, s, nullptr, __VA_ARGS__ mode, keyed)), STR(fnStretch(d, r, s, nullptr, __VA_ARGS__ mode, keyed))

// The initialiser does the registering during static initialisation; the value itself carries
// nothing.
const bool kRegistered = [] {
  // The trailing flags go by position: alwaysKeyed, honoursMirror, honoursKey. To change the last,
  // the two before it must be written out, as StretchMultiply does.
  const Member members[] = {
      {"DD_Blt / BltMirror / BltStretch", Family::Copy, POS(DD_BltMirror(d, 0, 0, s, nullptr, mode, keyed)),
       STR(DD_BltStretch(d, r, s, nullptr, mode, keyed))},
      {"Mesh 8", Family::Key, PAIR(DD_BltMesh, DD_BltStretchMesh, 8, )},
      {"Alpha 12", Family::Alpha, PAIR(DD_BltAlpha, DD_BltStretchAlpha, 12, )},
      {"AddLevel 20", Family::Add, PAIR(DD_BltAddLevel, DD_BltStretchAddLevel, 20, )},
      {"Table 50 (additive slice)", Family::Add, PAIR(DD_BltTable, DD_BltStretchTable, 50, )},
      {"Half", Family::Alpha, PAIR(DD_BltHalf, DD_BltStretchHalf, )},
      {"Add", Family::Add, PAIR(DD_BltAdd, DD_BltStretchAdd, )},
      {"AddHalf", Family::Add, PAIR(DD_BltAddHalf, DD_BltStretchAddHalf, )},
      {"AddQuarter", Family::Add, PAIR(DD_BltAddQuarter, DD_BltStretchAddQuarter, )},
      {"Sub", Family::Add, PAIR(DD_BltSub, DD_BltStretchSub, )},
      {"SubHalf", Family::Add, PAIR(DD_BltSubHalf, DD_BltStretchSubHalf, )},
      {"SubQuarter", Family::Add, PAIR(DD_BltSubQuarter, DD_BltStretchSubQuarter, )},
      {"Silhouette", Family::Key, POS(DD_BltSilhouette(d, 0, 0, s, nullptr, 0xffff, mode)),
       STR(DD_BltStretchSilhouette(d, r, s, nullptr, 0xffff, mode)), true},
      {"HalfColor", Family::Alpha, POS(DD_BltHalfColor(d, 0, 0, s, nullptr, 0x1234, mode)),
       STR(DD_BltStretchHalfColor(d, r, s, nullptr, 0x1234, mode)), true},
      {"Fade 20", Family::Alpha, PAIR(DD_BltFade, DD_BltStretchFade, 20, )},
      {"Bright 20 (darken)", Family::Alpha, PAIR(DD_BltBright, DD_BltStretchBright, 20, )},
      {"Bright 40 (lighten)", Family::Alpha, PAIR(DD_BltBright, DD_BltStretchBright, 40, )},
      {"Darken 20", Family::Alpha, PAIR(DD_BltDarken, DD_BltStretchDarken, 20, )},
      {"Lighten 9", Family::Alpha, PAIR(DD_BltLighten, DD_BltStretchLighten, 9, )},
      {"BrightRGB 10,31,50", Family::Alpha, PAIR(DD_BltBrightRGB, DD_BltStretchBrightRGB, 10, 31, 50, )},
      {"AlphaRGB 5,16,28", Family::Alpha, PAIR(DD_BltAlphaRGB, DD_BltStretchAlphaRGB, 5, 16, 28, )},
      {"AddRGB 5,16,60", Family::Add, PAIR(DD_BltAddRGB, DD_BltStretchAddRGB, 5, 16, 60, )},
      {"TableRGB 0,20,70", Family::Alpha, PAIR(DD_BltTableRGB, DD_BltStretchTableRGB, 0, 20, 70, )},
      {"Multiply 20", Family::Alpha, POS(DD_BltMultiply(d, 0, 0, s, nullptr, 20, mode, keyed)), nullptr, false,
       false},
      {"StretchMultiply 20", Family::Alpha, nullptr, STR(DD_BltStretchMultiply(d, r, s, nullptr, 20, mode, keyed)),
       false, true, false},
      {"Noise 100", Family::Alpha, POS(DD_BltNoise(d, 0, 0, s, nullptr, 100, keyed)), nullptr, false, false},
  };
  RegisterPeers();
  for (const Member& m : members) {
    for (const Size& size : kSizes) {
      for (bool keyed : {false, true}) {
        // Leaves one pass of the two for such members: keyed where source 0 is skipped regardless,
        // opaque where the key has no effect.
        if ((m.alwaysKeyed && !keyed) || (!m.honoursKey && keyed)) continue;
        const char* k = keyed ? "keyed" : "opaque";
        if (m.pos) {
          RegisterMember(m, k, size, Scale::None, keyed, 0);
          // The peers have no mirrored runs, so this row is measured against the same peers as the
          // unmirrored one.
          if (m.honoursMirror) RegisterMember(m, std::string(k) + " mirrored", size, Scale::None, keyed, 3);
        }
        if (m.str) {
          for (Scale scale : {Scale::Half, Scale::Double})
            RegisterMember(m, std::string(k) + ScaleName(scale), size, scale, keyed, 0);
          // Mirroring with scaling is tried once per size, on the keyed pass or on the single
          // opaque one. A member with both forms and default flags, such as "Alpha 12", thus gets
          // nine runs per size.
          if (keyed || !m.honoursKey) RegisterMember(m, std::string(k) + " mirrored x2", size, Scale::Double, keyed, 3);
        }
      }
    }
  }
  return true;
}();

}  // namespace
