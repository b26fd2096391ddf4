/*
 * Interprets a printer byte stream and draws it with cairo as PDF pages. PdfSink passes bytes to a
 * Renderer, which picks out the configured sequences, keeps the print position and type style, and
 * collects glyphs into runs that share one font. A style change, a line move or a page end flushes
 * the run. Finishing must complete the last page and drop the renderer before the surface is
 * closed, and only then does the temporary file take its final name. Font faces are loaded once
 * and shared by all renderers.
 */
#include "print/pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "base/cp437.h"

namespace vx::print {
namespace {

// A4 in points, the printable area and the grid of a 10-pitch printer at
// 6 lines per inch: 80 normal columns fill the width, 137 condensed ones too.
constexpr double kPageWidth = 595.28;
// 66 rows of 12 points take 792; with the top margin of 24 they end at 816, inside the page
// height.
constexpr double kPageHeight = 841.89;
constexpr double kMarginX = 28.0;
constexpr double kMarginTop = 24.0;
constexpr double kLineHeight = 12.0;
constexpr int kRowsPerPage = 66;
constexpr double kTextWidth = kPageWidth - 2 * kMarginX;
// The text width is 595.28 - 56 = 539.28 points, so a normal column is about 6.74 points wide and
// a condensed one about 3.94.
constexpr double kNormalAdvance = kTextWidth / 80;
constexpr double kCondensedAdvance = kTextWidth / 137;
// Advance of DejaVu Sans Mono in ems (1233 of 2048 units).
constexpr double kEmAdvance = 1233.0 / 2048.0;

const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu/",
                                 "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"};

// The two faces, loaded once per process and kept for its lifetime.
struct Fonts {
  FT_Library ft = nullptr;
  std::array<cairo_font_face_t*, 2> face{};  // regular, bold
  // Glyph index by face and code page 437 byte, so drawing needs no character lookup.
  std::array<std::array<unsigned long, 256>, 2> glyph{};
  // Empty when both faces loaded. A failure is kept too, because loading is not tried again in
  // this process.
  std::string error;
};

// Returns the face from the first directory that has a loadable file, or null when none does.
FT_Face LoadFace(FT_Library ft, const char* file) {
  for (const char* dir : kFontDirs) {
    FT_Face f = nullptr;
    if (FT_New_Face(ft, (std::string(dir) + file).c_str(), 0, &f) == 0) return f;
  }
  return nullptr;
}

const Fonts& GetFonts() {
  static Fonts fonts;
  static std::once_flag once;
  std::call_once(once, [] {
    if (FT_Init_FreeType(&fonts.ft) != 0) {
      fonts.error = "FreeType";
      return;
    }
    const char* files[] = {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
      FT_Face f = LoadFace(fonts.ft, files[i]);
      if (f == nullptr) {
        fonts.error = Dos("Schrift ") + files[i] + Dos(" nicht gefunden (Paket fonts-dejavu-core)");
        return;
      }
      for (int c = 0; c < 256; ++c) {
        fonts.glyph[i][c] = FT_Get_Char_Index(f, cp437::ToUnicode(static_cast<unsigned char>(c)));
      }
      // cairo does not take ownership of the FT_Face, which must outlive the cairo face; it is
      // therefore never freed here.
      fonts.face[i] = cairo_ft_font_face_create_for_ft_face(f, 0);
    }
  });
  return fonts;
}

// Single bits, so one byte sequence can carry several actions at once.
enum Action : unsigned {
  kInit = 1,
  kBoldOn = 2,
  kBoldOff = 4,
  kCondOn = 8,
  kCondOff = 16,
  kNlqOn = 32,
  kNlqOff = 64,
  kWideOn = 128,
  kWideOff = 256,
};

struct Known {
  std::string bytes;
  unsigned actions;
};

// Builds the match list. Settings with identical bytes share one entry with their actions
// combined: if bold off and near-letter-quality off are the same string, that entry holds 4 + 64 =
// 68 and ends both.
std::vector<Known> KnownSequences(const Sequences& s) {
  const std::pair<const std::string*, unsigned> all[] = {
      {&s.init, kInit},       {&s.fettein, kBoldOn},   {&s.fettaus, kBoldOff},
      {&s.schmalei, kCondOn}, {&s.schmalau, kCondOff}, {&s.schoenei, kNlqOn},
      {&s.schoenau, kNlqOff}, {&s.breitein, kWideOn},  {&s.breitaus, kWideOff}};
  std::vector<Known> known;
  for (const auto& [bytes, action] : all) {
    // An empty sequence would match everywhere, and the Renderer constructor reads the first byte
    // of each entry.
    if (bytes->empty()) continue;
    bool merged = false;
    for (Known& k : known) {
      if (k.bytes == *bytes) {
        k.actions |= action;
        merged = true;
      }
    }
    if (!merged) known.push_back({*bytes, action});
  }
  return known;
}

// Draws a printer byte stream page by page onto a cairo PDF surface.
class Renderer {
 public:
  Renderer(cairo_surface_t* surface, const Sequences& seq)
      : surface_(surface), cr_(cairo_create(surface)), known_(KnownSequences(seq)) {
    for (const Known& k : known_) {
      first_[static_cast<unsigned char>(k.bytes[0])] = true;
      longest_ = std::max(longest_, k.bytes.size());
    }
    glyphs_.reserve(256);
  }
  ~Renderer() {
    ReleaseFonts();
    cairo_destroy(cr_);
  }

  void Feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      // Fast path for printable bytes that cannot start a sequence. It requires an empty pending_,
      // since a letter such as the W in ESC W belongs to the sequence already begun.
      if (pending_.empty() && !first_[c] && c >= 32 && c != 127) {
        Glyph(c);
        continue;
      }
      pending_.push_back(static_cast<char>(c));
      Resolve(false);
    }
  }

  // Ends the stream; returns the pages made.
  int Finish() {
    Resolve(true);
    FlushRun();
    if (marked_) ShowPage();
    return pages_;
  }

 private:
  // Takes the longest known sequence at the front of pending_ once no
  // longer one can still follow; bytes that start none are handled alone.
  void Resolve(bool at_end) {
    // With ESC W 01 known, ESC and ESC W are held back and the third byte completes the match. If
    // another byte follows ESC W, the first two are dropped as an unknown sequence and the loop
    // examines that byte afresh. pending_ survives between Feed calls, so a sequence may be split
    // across writes.
    while (!pending_.empty()) {
      size_t best = 0;
      unsigned actions = 0;
      bool longer_possible = false;
      for (const Known& k : known_) {
        if (k.bytes.size() <= pending_.size()) {
          if (pending_.compare(0, k.bytes.size(), k.bytes) == 0 && k.bytes.size() > best) {
            best = k.bytes.size();
            actions = k.actions;
          }
        } else if (k.bytes.compare(0, pending_.size(), pending_) == 0) {
          longer_possible = true;
        }
      }
      // Waiting lets a longer sequence win over a shorter one that is its prefix. At the end
      // nothing more can come, so the best match so far is taken.
      if (longer_possible && !at_end) return;
      if (best > 0) {
        Apply(actions);
        pending_.erase(0, best);
      } else if (pending_[0] == '\x1b') {
        if (pending_.size() < 2 && !at_end) return;
        pending_.erase(0, std::min<size_t>(2, pending_.size()));
      } else {
        Byte(static_cast<unsigned char>(pending_[0]));
        pending_.erase(0, 1);
      }
    }
  }

  void Apply(unsigned a) {
    // Collected glyphs belong to the old style and must be drawn before it changes.
    FlushRun();
    // The reset comes first, so a sequence that is both initialisation and a switch ends with the
    // switch applied. Where one sequence carries both on and off for a style, off wins.
    if (a & kInit) bold_ = nlq_ = cond_ = wide_ = false;
    if (a & kBoldOn) bold_ = true;
    if (a & kBoldOff) bold_ = false;
    if (a & kNlqOn) nlq_ = true;
    if (a & kNlqOff) nlq_ = false;
    if (a & kCondOn) cond_ = true;
    if (a & kCondOff) cond_ = false;
    if (a & kWideOn) wide_ = true;
    if (a & kWideOff) wide_ = false;
  }

  void Byte(unsigned char c) {
    switch (c) {
      case '\r':
        FlushRun();
        x_ = 0;
        break;
      case '\n':
        FlushRun();
        // LF keeps the column; only a page change or CR sets it to 0. The 66th LF on a page starts
        // the next one.
        if (++row_ >= kRowsPerPage) NewPage();
        break;
      case '\f':
        NewPage();
        break;
      case '\b':
        FlushRun();
        // Steps back by the current column width and stops at the left edge.
        x_ = std::max(0.0, x_ - Advance());
        break;
      default:
        if (c >= 32 && c != 127) Glyph(c);
        break;
    }
  }

  double Advance() const {
    return (cond_ ? kCondensedAdvance : kNormalAdvance) * (wide_ ? 2 : 1);
  }

  void Glyph(unsigned char c) {
    const Fonts& f = GetFonts();
    int face = (bold_ || nlq_) ? 1 : 0;
    // A blank only moves the position. Other characters are stored with absolute coordinates, so a
    // run may span gaps.
    if (c != ' ') {
      // Near-letter-quality and bold share the bold face, so switching between them needs no new
      // run here. Condensed and wide change only in Apply, which has already flushed.
      if (!glyphs_.empty() && face != run_face_) FlushRun();
      run_face_ = face;
      // The baseline lies 9 points below the top of the row: row 0 draws at 33, row 65 at 813.
      double y = kMarginTop + row_ * kLineHeight + 9.0;
      glyphs_.push_back({f.glyph[face][c], kMarginX + x_, y});
      run_font_ = Font(face);
    }
    x_ += Advance();
  }

  cairo_scaled_font_t* Font(int face) {
    // Gives 0 to 7, one slot per combination; bold condensed without wide is 4 + 2 = 6.
    int key = face * 4 + (cond_ ? 2 : 0) + (wide_ ? 1 : 0);
    if (scaled_[key] == nullptr) {
      // The size that makes one glyph exactly one column wide: 6.741 / 0.602 is about 11.2 points
      // for normal print.
      double size = (cond_ ? kCondensedAdvance : kNormalAdvance) / kEmAdvance;
      cairo_matrix_t m, ctm;
      // Wide doubles only the horizontal scale, so the characters keep their height.
      cairo_matrix_init(&m, size * (wide_ ? 2 : 1), 0, 0, size, 0, 0);
      cairo_matrix_init_identity(&ctm);
      cairo_font_options_t* o = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
      scaled_[key] = cairo_scaled_font_create(GetFonts().face[face], &m, &ctm, o);
      cairo_font_options_destroy(o);
    }
    return scaled_[key];
  }

  void FlushRun() {
    if (glyphs_.empty()) return;
    cairo_set_scaled_font(cr_, run_font_);
    cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    glyphs_.clear();
    marked_ = true;
  }

  void NewPage() {
    FlushRun();
    ShowPage();
    row_ = 0;
    x_ = 0;
  }

  // Also called for pages without marks, so consecutive form feeds produce blank pages that count.
  void ShowPage() {
    cairo_show_page(cr_);
    ++pages_;
    marked_ = false;
  }

 cairo_surface_t* surface_;
  cairo_t* cr_;
  std::vector<Known> known_;
  std::array<bool, 256> first_{};
  size_t longest_ = 0;
  std::string pending_;
  std::vector<cairo_glyph_t> glyphs_;
  int run_face_ = 0;
  // Borrowed from scaled_, so the last run must be flushed before ReleaseFonts.
  cairo_scaled_font_t* run_font_ = nullptr;
  std::array<cairo_scaled_font_t*, 8> scaled_{};
  bool bold_ = false, nlq_ = false, cond_ = false, wide_ = false;
  bool marked_ = false;
  int row_ = 0;
  double x_ = 0;
  int pages_ = 0;

 public:
  void ReleaseFonts() {
    for (cairo_scaled_font_t*& f : scaled_) {
      if (f) cairo_scaled_font_destroy(f);
      // Nulling the slots makes a second call harmless; PdfSink calls this before the destructor
      // does.
      f = nullptr;
    }
  }
};

Status PdfError(const std::string& path, std::string_view why) {
  return Status::Io(Dos("PDF-Datei ") + cp437::FromUtf8(std::filesystem::path(path).filename().string()) +
                    ": " + std::string(why));
}

// Renders into `path` through `path`.tmp, renamed when the surface is finished.
class PdfSink : public Sink {
 public:
  PdfSink(std::string path, cairo_surface_t* surface, const Sequences& seq)
      : path_(std::move(path)), surface_(surface), renderer_(std::make_unique<Renderer>(surface, seq)) {}
  ~PdfSink() override { Abandon(); }

  // cairo keeps a surface error once it has occurred, so a failure while drawing is still seen
  // here or in Finish.
  Status Write(std::string_view bytes) override {
    renderer_->Feed(bytes);
    return SurfaceStatus();
  }
  Status Finish() override {
    pages_ = renderer_->Finish();
    renderer_->ReleaseFonts();
    // Destroys the drawing context while the surface still exists. The sink takes no more bytes
    // after this.
    renderer_.reset();
    cairo_surface_finish(surface_);
    // Read after finishing, which writes the remaining output and can still fail, and before the
    // surface is released.
    Status st = SurfaceStatus();
    cairo_surface_destroy(surface_);
    // Tells Abandon, and through it the destructor, that nothing is left to undo.
    surface_ = nullptr;
    if (!st.ok()) {
      std::remove(Temp().c_str());
      return st;
    }
    std::error_code ec;
    // On POSIX this replaces an existing file of that name in one step.
    std::filesystem::rename(Temp(), path_, ec);
    if (ec) {
      std::remove(Temp().c_str());
      return PdfError(path_, Dos("lässt sich nicht anlegen"));
    }
    return Status::Ok();
  }
  void Abandon() override {
    if (surface_ == nullptr) return;
    if (renderer_) renderer_->ReleaseFonts();
    renderer_.reset();
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    std::remove(Temp().c_str());
  }
  int pages() const { return pages_; }

 private:
  std::string Temp() const { return path_ + ".tmp"; }
  Status SurfaceStatus() const {
    cairo_status_t st = cairo_surface_status(surface_);
    if (st == CAIRO_STATUS_SUCCESS) return Status::Ok();
    if (st == CAIRO_STATUS_WRITE_ERROR) {
      return PdfError(path_, Dos("Schreibfehler (Datenträger voll?)"));
    }
    return PdfError(path_, cairo_status_to_string(st));
  }

  std::string path_;
  cairo_surface_t* surface_;
  std::unique_ptr<Renderer> renderer_;
  int pages_ = 0;
};

Result<std::unique_ptr<PdfSink>> MakePdfSink(const std::string& path, const Sequences& seq) {
  const Fonts& fonts = GetFonts();
  // Checked before any file is created; the Renderer relies on both faces being present.
  if (!fonts.error.empty()) return PdfError(path, fonts.error);
  cairo_surface_t* surface =
      cairo_pdf_surface_create((path + ".tmp").c_str(), kPageWidth, kPageHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // cairo returns an error surface rather than null, so it can be queried and destroyed like any
    // other.
    cairo_surface_destroy(surface);
    return PdfError(path, Dos("lässt sich nicht anlegen"));
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "VX-KBR");
  return std::make_unique<PdfSink>(path, surface, seq);
}

}  // namespace

Result<std::unique_ptr<Sink>> CreatePdfSink(const std::string& path, const Sequences& seq) {
  Result<std::unique_ptr<PdfSink>> s = MakePdfSink(path, seq);
  if (!s.ok()) return s.status();
  return std::unique_ptr<Sink>(std::move(s).value());
}

Result<int> RenderPdfFile(const std::string& prn, const std::string& pdf, const Sequences& seq) {
  std::ifstream in(prn, std::ios::binary);
  if (!in) {
    return Status::Io(Dos("Druckdatei ") + cp437::FromUtf8(prn) + Dos(" lässt sich nicht lesen"));
  }
  Result<std::unique_ptr<PdfSink>> sink = MakePdfSink(pdf, seq);
  if (!sink.ok()) return sink.status();
  std::vector<char> buf(64 * 1024);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually falls short and ends the loop condition, but its bytes still count.
    // Early returns destroy the sink, which removes the temporary file.
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    VX_RETURN_IF_ERROR((*sink)->Write(std::string_view(buf.data(), static_cast<size_t>(n))));
  }
  if (in.bad()) {
    return Status::Io(Dos("Druckdatei ") + cp437::FromUtf8(prn) + Dos(" lässt sich nicht lesen"));
  }
  VX_RETURN_IF_ERROR((*sink)->Finish());
  return (*sink)->pages();
}

}  // namespace vx::print
