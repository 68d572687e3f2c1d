// Writes each sub-dialog as the screen shows it (axis, title, legend, brush over the legend,
// bar) into the folder KDX_PICTURES names; nothing is written without it.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// The third legend has a hatched brush of its own, the one the brush picture shows.
const char* const kChart = R"({"legendPlace": 9, "legendX": 20, "legendY": 30,
  "mainTitle": {"text": "Quarterly Prices", "hasBackground": 1},
  "axisH": {"title": "Week", "minimum": 0, "maximum": 60},
  "axisV": {"title": "Price", "minimum": 0, "maximum": 200, "minorMarkerLength": 0},
  "legends": [{"text": "Rising"}, {"text": "Falling"}, {"text": "Hatched", "fillBrush": {"style": 2, "hatch": 5}}],
  "bars": [{"position": 10, "low": 20, "high": 70, "open": 30, "close": 60, "description": "Spring",
            "labelFlags": 3, "lowLabel": "20", "highLabel": "70"},
           {"position": 30, "low": 40, "high": 90}]})";

TEST(DialogPictures, EachSubDialogOnTheScreen) {
  const char* folder = std::getenv("KDX_PICTURES");
  if (!folder) GTEST_SKIP() << "set KDX_PICTURES to write the dialog pictures";
  struct Case {
    const char* file;
    int16_t templateId;
    DialogProc proc;
    const char* caption;  // the window on top when the screen is written
    std::vector<int16_t> clicks;  // to reach it
  };
  // The brush dialog is reached through the legend dialog: two clicks on Next go from the first
  // legend to the third, and the fill button then opens its brush.
  const Case cases[] = {
      {"dialog_axis.png", IDD_AXIS, DLGAXIS, "Edit Y Axis Parameters", {}},
      {"dialog_title.png", IDD_TITLE, DLGTITLE, "Edit Main Title Parameters", {}},
      {"dialog_legend.png", IDD_LEGEND, DLGLEGEND, "Edit Legend Parameters", {}},
      {"dialog_brush.png", IDD_LEGEND, DLGLEGEND, "Legend Symbol Brush", {IDC_NEXT, IDC_NEXT, IDC_LEGEND_FILL_BRUSH}},
      {"dialog_bar.png", IDD_KDX, DLGKDX, "Edit High-Low Bar Parameters", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EditorChart chart(kChart);
    // EditorChart starts with the horizontal axis as the one to edit. The caption expected for the
    // axis picture is that of the Y axis, so the block is pointed at axisV first.
    chart.block().editAxis = chart.axisV();
    ScriptDriver script;
    for (int16_t id : c.clicks) script.Click(id);
    script.ExpectCaption(c.caption).Escape();
    // A case with clicks has a second dialog open. For the brush, the first Escape closes the
    // brush dialog and this one closes the legend dialog beneath it.
    if (!c.clicks.empty()) script.Escape();
    // The probe writes the screen at the first step whose window bears the caption, before the
    // script acts on it. In the brush case the three clicks happen under the legend caption, so no
    // picture is taken until the brush dialog is up.
    ProbeDriver probe(script, c.caption, std::string(folder) + "/" + c.file);
    RunScripted(c.templateId, c.proc, chart.info(), probe, script);
  }
}

}  // namespace
