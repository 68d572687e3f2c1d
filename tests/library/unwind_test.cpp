// Faults and stopped scripts that unwind through SHOWKDX and EDITKDX: the call releases what it
// made and leaves the host's DC as it found it, and the fault names the module whose code made
// the access.
#include "edit/KDX_DLG.h"
#include "kdx/kdx.h"
#include "tests/support/far_block.h"
#include "frontend/chartfile.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* kThreeBars = R"({"axisV": {"printValues": 1},
  "bars": [{"position": 10, "low": 20, "high": 70, "open": 30, "close": 60},
           {"position": 40, "low": 10, "high": 50, "open": 20, "close": 40},
           {"position": 70, "low": 30, "high": 60, "open": 40, "close": 50}],
  "legends": [{"text": "one"}]})";

// The targets a host draws on; each makes what SHOWKDX needs around it differently.
enum class Kind { Display, Metafile, Printer };

struct HostTarget {
  explicit HostTarget(Kind kind) : kind(kind) {
    HDC screen = GetDC(0);
    if (kind == Kind::Display) {
      dc = CreateCompatibleDC(screen);
      bitmap = CreateCompatibleBitmap(screen, 400, 300);
      old = SelectObject(dc, bitmap);
    } else if (kind == Kind::Metafile) {
      dc = CreateMetaFile(nullptr);
    } else {
      dc = CreateDC("PRINTER", nullptr, nullptr, nullptr);
    }
    ReleaseDC(0, screen);
  }
  ~HostTarget() {
    if (kind == Kind::Metafile) {
      DeleteMetaFile(CloseMetaFile(dc));
      return;
    }
    if (bitmap) SelectObject(dc, old), DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Kind kind;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

std::string FaultOf(FARPTR header) {
  try {
    SHOWKDX(header);
  } catch (const win16::ProtectionFault& f) {
    return f.what();
  }
  return "no fault";
}

int16_t FaultingLabel(int16_t, int16_t, FARPTR text) {
  win16::ResolveFar<char>(text + 0x4000, 1)[0] = 'x';  // past the 20-byte buffer's segment
  return 1;
}

TEST(Unwind, AFaultingDrawingReleasesWhatItMadeOnEveryTarget) {
  struct Case {
    const char* name;
    Kind kind;
    bool badBars;  // else the host's label function faults
    const char* module;
  };
  const Case cases[] = {
      {"display, bars past their block", Kind::Display, true, "KDX"},
      {"metafile, bars past their block", Kind::Metafile, true, "KDX"},
      {"printer, bars past their block", Kind::Printer, true, "KDX"},
      {"display, the host's label function", Kind::Display, false, "TESTS"},
  };
  win16::FaultTrap trap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostTarget target(c.kind);
    auto chart = kdxfront::ParseChart(kThreeBars, "c.json");
    KDXHDR& h = chart->hdr();
    FarBlock shortBars(sizeof(KDXBAR));
    FARPTR realBars = h.bars;
    if (c.badBars) h.bars = shortBars.far();
    else h.labelCallback = FarProcOf(FaultingLabel);
    h.hdc = target.dc;
    h.keepBitmap = 1;
    win16::ClearMessageBoxLog();
    // The first call leaves the position block, which the host keeps and frees.
    std::string first = FaultOf(chart->header());
    EXPECT_NE(first.find("General protection fault in module " + std::string(c.module) + " at "), std::string::npos)
        << first;
    const win16::LiveCounts after1 = win16::GetLiveCounts();
    const int16_t level = SaveDC(target.dc);
    RestoreDC(target.dc, -1);
    for (int i = 0; i < 1000; ++i) FaultOf(chart->header());
    EXPECT_EQ(win16::GetLiveCounts(), after1) << win16::DescribeLiveCounts(win16::GetLiveCounts());
    EXPECT_EQ(SaveDC(target.dc), level) << "the host DC's saved states are as the call found them";
    RestoreDC(target.dc, -1);
    EXPECT_EQ(+h.hBitmap, 0) << "no kept bitmap from a call that faulted";
    EXPECT_TRUE(win16::MessageBoxLog().empty());
    // The records and the position block still serve a drawing that works.
    h.bars = realBars;
    h.labelCallback = 0;
    h.keepBitmap = 0;
    EXPECT_EQ(SHOWKDX(chart->header()), 0);
    EXPECT_EQ(+h.positionCount > 0, true);
    h.hdc = 0;
  }
}

// A script that stops at a message box SHOWKDX shows unwinds through it as a fault does.
TEST(Unwind, AStoppedScriptAtADrawingsMessageBoxReleasesWhatItMade) {
  HostTarget target(Kind::Display);
  auto chart = kdxfront::ParseChart(R"({"bars": [{"position": 10, "low": 20, "high": 70, "open": 90}]})", "c.json");
  chart->hdr().hdc = target.dc;
  SHOWKDX(chart->header());  // the position block, which stays
  const win16::LiveCounts before = win16::GetLiveCounts();
  for (int i = 0; i < 100; ++i) {
    win16::ScriptDriver script;
    script.ExpectCaption("no such box");
    win16::InputDriverScope scope(script);
    EXPECT_THROW(SHOWKDX(chart->header()), win16::ScriptError);
  }
  EXPECT_EQ(win16::GetLiveCounts(), before) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  EXPECT_EQ(SaveDC(target.dc), 1);
  RestoreDC(target.dc, -1);
  chart->hdr().hdc = 0;
  win16::ClearMessageBoxLog();
}

TEST(Unwind, AStoppedEditReleasesItsSaveBlocksAndDialogs) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"in the main dialog", "text 721 \"50\"\nexpect-text 721 \"51\"\n"},
      {"in a sub-dialog", "click 764\ntext 999 \"x\"\n"},
      {"in a message box", "text 721 \"99999\"\nclick 1\nclick 2\n"},
      {"in the colour chooser", "click 787\nclick 1\n"},
      {"when the steps run out", "click 760\n"},
  };
  auto chart = kdxfront::ParseChart(kThreeBars, "c.json");
  const win16::LiveCounts before = win16::GetLiveCounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 200; ++i) {
      win16::ScriptDriver script;
      std::string error;
      ASSERT_TRUE(script.Parse(c.script, &error)) << error;
      win16::InputDriverScope scope(script);
      EXPECT_THROW(EDITKDX(chart->header()), win16::ScriptError);
    }
    EXPECT_EQ(win16::GetLiveCounts(), before) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  }
  win16::ClearMessageBoxLog();
  // The editor still opens and closes as before.
  win16::ScriptDriver cancel;
  cancel.Click(IDCANCEL);
  win16::InputDriverScope scope(cancel);
  EXPECT_EQ(EDITKDX(chart->header()), 0);
  EXPECT_EQ(win16::GetLiveCounts(), before);
}

}  // namespace
