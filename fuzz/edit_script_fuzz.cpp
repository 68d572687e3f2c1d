// Edit scripts of any content through EDITKDX on a small chart: parsed or refused, then run
// until the editor ends or a step does not fit; the records are whole afterwards and nothing
// is left behind, however the run ended.
#include "fuzz/support.h"
#include "kdx/kdx.h"
#include "frontend/chartfile.h"

#include <cstdlib>
#include <string>

namespace {

const char* kChart = R"({"bars": [{"position": 10, "low": 20, "high": 70, "description": "first"},
                                   {"position": 40, "low": 5, "high": 50}],
                          "legends": [{"text": "Week"}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::ScriptDriver script;
  std::string error;
  if (size > 4096 || !script.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) return 0;
  {
    auto chart = kdxfront::ParseChart(kChart, "chart");
    const std::string before = kdxfront::ChartToJson(*chart);
    win16::ClearMessageBoxLog();
    int16_t result = -1;
    try {
      win16::InputDriverScope scope(script);
      result = EDITKDX(chart->header());
    } catch (const win16::ScriptError&) {
    }
    // Cancelled means every record as it was.
    if (result == 0 && kdxfront::ChartToJson(*chart) != before) std::abort();
    // Whatever was typed, the records read back as a chart file.
    kdxfront::ParseChart(kdxfront::ChartToJson(*chart), "edited");
  }
  win16::ClearMessageBoxLog();
  fuzz::CheckBaseline("edit_script_fuzz");
  return 0;
}
