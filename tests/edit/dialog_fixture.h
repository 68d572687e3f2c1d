// Editor dialogs under test: a host's chart in global memory with an information block that
// names it, and a dialog run by a script that must be used up and must leave nothing behind.
#pragma once

#include "edit/plumbing.h"
#include "kdx/kdx.h"
#include "library/services.h"
#include "model/info.h"
#include "frontend/chartfile.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kdx {

using DialogProc = int16_t (*)(HWND, UINT, WPARAM, LPARAM);

class EditorChart {
 public:
  explicit EditorChart(const std::string& json)
      : chart_(kdxfront::ParseChart(json, "test.json")), info_(AllocGlobal(sizeof(KDXINFO))) {
    block().header = chart_->header();
    block().editAxis = axisH();
    block().editTitle = mainTitle();
  }
  ~EditorChart() { FreeGlobal(info_); }
  EditorChart(const EditorChart&) = delete;
  EditorChart& operator=(const EditorChart&) = delete;

  FARPTR info() const { return info_; }
  KDXINFO& block() const { return *win16::ResolveFar<KDXINFO>(info_); }
  KDXHDR& hdr() const { return chart_->hdr(); }
  KDXBAR& bar(int16_t i) const { return chart_->bar(i); }
  KDXLEGEND& legend(int16_t i) const { return chart_->legend(i); }
  FARPTR axisH() const { return chart_->header() + offsetof(KDXHDR, axisH); }
  FARPTR axisV() const { return chart_->header() + offsetof(KDXHDR, axisV); }
  FARPTR mainTitle() const { return chart_->header() + offsetof(KDXHDR, mainTitle); }
  FARPTR subTitle() const { return chart_->header() + offsetof(KDXHDR, subTitle); }
  // Every byte of the header and its arrays, to show what a run did not touch.
  std::vector<BYTE> Snapshot() const {
    std::vector<BYTE> bytes;
    auto add = [&](FARPTR p, DWORD n) {
      if (!n) return;
      const BYTE* b = win16::ResolveFar<BYTE>(p, n);
      bytes.insert(bytes.end(), b, b + n);
    };
    add(chart_->header(), sizeof(KDXHDR));
    add(hdr().bars, static_cast<DWORD>(hdr().barCount) * sizeof(KDXBAR));
    add(hdr().legends, static_cast<DWORD>(hdr().legendCount) * sizeof(KDXLEGEND));
    return bytes;
  }

 private:
  std::unique_ptr<kdxfront::Chart> chart_;
  FARPTR info_;
};

// Hands every step to the script; first writes the screen when a window with the caption
// comes up, and notes whether the first dialog seen was enabled at each step.
class ProbeDriver : public win16::InputDriver {
 public:
  ProbeDriver(win16::ScriptDriver& script, std::string pictureCaption = "", std::string pictureFile = "")
      : script_(script), caption_(std::move(pictureCaption)), file_(std::move(pictureFile)) {}
  void Drive(HWND modal) override {
    if (!first_) first_ = modal;
    char caption[128];
    GetWindowText(modal, caption, sizeof caption);
    steps_.push_back({caption, IsWindowEnabled(first_) != 0});
    if (!file_.empty() && caption_ == caption) {
      std::string error;
      EXPECT_TRUE(win16::WriteScreenPng(file_, &error)) << error;
      file_.clear();
    }
    script_.Drive(modal);
  }
  struct Step {
    std::string caption;
    bool openerEnabled;
  };
  const std::vector<Step>& steps() const { return steps_; }

 private:
  win16::ScriptDriver& script_;
  std::string caption_, file_;
  HWND first_ = 0;
  std::vector<Step> steps_;
};

// The dialog's EndDialog value. The script must be used up, and the windows, GDI objects,
// global blocks and procedure instances alive before the run must be all that is alive after.
inline int16_t RunScripted(int16_t templateId, DialogProc proc, FARPTR info, win16::InputDriver& driver,
                           win16::ScriptDriver& script) {
  win16::LiveCounts baseline = win16::GetLiveCounts();
  win16::ClearMessageBoxLog();
  int16_t result;
  {
    win16::InputDriverScope scope(driver);
    result = RunDialog(templateId, proc, info);
  }
  EXPECT_EQ(script.Remaining(), 0u) << "steps left unused";
  EXPECT_EQ(win16::GetLiveCounts(), baseline) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  return result;
}

inline int16_t RunScripted(int16_t templateId, DialogProc proc, FARPTR info, win16::ScriptDriver& script) {
  return RunScripted(templateId, proc, info, script, script);
}

// The message boxes of the last run, as caption and text.
inline std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (const win16::MessageBoxRecord& box : win16::MessageBoxLog()) out.push_back(box.caption + ": " + box.text);
  return out;
}

inline std::string RangeMessage(int low, int high) {
  return "Invalid Control Value: A value between " + std::to_string(low) + " and " + std::to_string(high) +
         " expected!";
}

}  // namespace kdx
