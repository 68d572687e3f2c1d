// The built-in control classes: buttons (push, check box, radio, group box), edit fields,
// static text, and the colour swatches of the colour chooser.
#include "win16/user/window.h"

#include <algorithm>

namespace win16::user {
namespace {

// Steps back to the nearest sibling with WS_GROUP, or to index 0 when none has it, so a first
// child opens a group even without the style. index must be below siblings.size().
HWND GroupStart(const std::vector<HWND>& siblings, size_t index) {
  while (index > 0 && !(FindWindowData(siblings[index])->style & WS_GROUP)) --index;
  return siblings[index];
}

// The siblings from the group's WS_GROUP control up to the next one.
std::vector<HWND> GroupOf(HWND control) {
  Window* w = FindWindowData(control);
  Window* parent = FindWindowData(w->parent);
  // A control without a parent forms a group of its own.
  if (!parent) return {control};
  const std::vector<HWND>& siblings = parent->children;
  size_t index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), control) - siblings.begin());
  HWND start = GroupStart(siblings, index);
  std::vector<HWND> group;
  for (size_t i = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), start) - siblings.begin());
       i < siblings.size(); ++i) {
    // The start usually carries WS_GROUP itself, so the test waits until the group has a member.
    // With WS_GROUP on children 0 and 3, child 1 gives children 0, 1 and 2.
    if (!group.empty() && (FindWindowData(siblings[i])->style & WS_GROUP)) break;
    group.push_back(siblings[i]);
  }
  return group;
}

}  // namespace

// The comparison is exact, so the name must already be in upper case; a name not listed here
// becomes Host.
WindowKind KindOfClass(const std::string& upper) {
  if (upper == "BUTTON") return WindowKind::Button;
  if (upper == "EDIT") return WindowKind::Edit;
  if (upper == "STATIC") return WindowKind::Static;
  return WindowKind::Host;
}

// The button type is a number in the low four bits, not a set of flags, so compare it whole.
DWORD ButtonStyle(const Window& w) { return w.style & 0x0F; }

bool IsButtonKind(const Window& w, DWORD buttonStyle) {
  return w.kind == WindowKind::Button && ButtonStyle(w) == buttonStyle;
}

LRESULT ControlProc(HWND window, Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (w.kind == WindowKind::Button) {
    switch (message) {
      case BM_GETCHECK:
        return w.check;
      case BM_SETCHECK:
        if (ButtonStyle(w) != BS_PUSHBUTTON && ButtonStyle(w) != BS_DEFPUSHBUTTON && ButtonStyle(w) != BS_GROUPBOX)
          w.check = static_cast<WORD>(wParam > 2 ? 1 : wParam);
        return 0;
      case BM_GETSTATE:
        // The check value 0 to 2 fills the low two bits: a checked, focused button that is not
        // pushed gives 1 | 8 = 9.
        return w.check | (w.pushed ? 4 : 0) | (GetFocus() == window ? 8 : 0);
      case BM_SETSTATE:
        w.pushed = wParam != 0;
        return 0;
      case BM_SETSTYLE:
        // Replaces the low word alone; WS_VISIBLE, WS_DISABLED and WS_GROUP sit in the high word
        // and survive.
        w.style = (w.style & ~0xFFFFu) | wParam;
        return 0;
      default:
        break;
    }
  }
  if (w.kind == WindowKind::Edit) {
    switch (message) {
      case EM_GETSEL:
        return w.selectAll ? static_cast<LRESULT>(MAKELONG(0, static_cast<WORD>(w.title.size())))
                           : static_cast<LRESULT>(MAKELONG(static_cast<WORD>(w.caret), static_cast<WORD>(w.caret)));
      case EM_SETSEL:
        // A partial selection is not kept; it becomes a caret at its end. In a text of 5, the
        // range 0 to 0xFFFF selects all with the caret at 5, while 1 to 3 leaves the caret at 3.
        w.selectAll = LOWORD(static_cast<DWORD>(lParam)) == 0 && HIWORD(static_cast<DWORD>(lParam)) >= w.title.size();
        w.caret = std::min<size_t>(HIWORD(static_cast<DWORD>(lParam)), w.title.size());
        return 0;
      case EM_LIMITTEXT:
        // Limits only what the user enters from now on: text already there, or set through
        // WM_SETTEXT, stays whole.
        w.textLimit = wParam ? wParam : kEditTextLimitMost;
        return 0;
      case WM_SETTEXT: {
        LRESULT done = DefWindowProc(window, message, wParam, lParam);
        // Looked up again by handle, as the window may be gone after the default handling.
        if (Window* again = FindWindowData(window)) again->caret = 0, again->selectAll = false;
        return done;
      }
      default:
        break;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void ClickControl(HWND control) {
  Window* w = FindWindowData(control);
  if (!w) return;
  // Copied now because they are needed after SetFocus, when w may no longer be valid.
  HWND parent = w->parent;
  WORD id = w->id;
  if (w->kind == WindowKind::Edit) {
    SetFocus(control);
    if ((w = FindWindowData(control))) w->caret = w->title.size(), w->selectAll = false;
    return;
  }
  if (w->kind == WindowKind::Swatch) {
    // Selection is exclusive among all sibling swatches, and is settled before the parent is
    // notified.
    for (HWND sibling : FindWindowData(parent)->children) {
      Window* s = FindWindowData(sibling);
      if (s->kind == WindowKind::Swatch) s->selected = sibling == control;
    }
    SetFocus(control);
    NotifyCommand(parent, id, control, BN_CLICKED);
    return;
  }
  if (w->kind != WindowKind::Button || ButtonStyle(*w) == BS_GROUPBOX) return;
  switch (ButtonStyle(*w)) {
    case BS_AUTOCHECKBOX:
      w->check = w->check ? 0 : 1;
      break;
    case BS_AUTO3STATE:
      w->check = static_cast<WORD>((w->check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // Clears the other automatic radio buttons of the group; check boxes among them keep their
      // state.
      for (HWND member : GroupOf(control)) {
        Window* m = FindWindowData(member);
        if (member != control && IsButtonKind(*m, BS_AUTORADIOBUTTON)) m->check = 0;
      }
      w->check = 1;
      break;
    // The non-automatic styles keep their check here; the parent decides on BN_CLICKED.
    default:
      break;
  }
  SetFocus(control);
  NotifyCommand(parent, id, control, BN_CLICKED);
}

}  // namespace win16::user
