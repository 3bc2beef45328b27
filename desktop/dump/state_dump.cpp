/*
 * Builds one JSON snapshot of the simulator. It holds the time, the finder window's geometry and
 * properties, and every widget under the finder, flattened depth-first and then ordered by
 * serial(). It also lists the message boxes recorded as shown and the receiver's tune and power
 * counts, open descriptors and tone thread state. Nothing is changed; each call reads the widgets
 * afresh.
 */
#include "state_dump.h"

#include <algorithm>
#include <cstring>

#include "profile/transponder_json.h"

namespace {
using json = nlohmann::json;

// Null rather than a name when no foreground colour is set, so "unset" stays distinct.
json colourName(const eWidget& w) {
  return w.hasForegroundColor() ? json(w.getForegroundColor().name) : json(nullptr);
}

json propertiesOf(const eWidget& w) {
  json properties = json::object();
  for (const auto& [name, value] : w.getProperties())
    properties[name] = value;
  return properties;
}

// Pre-order: the widget itself, then each child's subtree, so the finder is the first entry.
void collect(eWidget* widget, std::vector<eWidget*>* out) {
  out->push_back(widget);
  for (eWidget* child : widget->getChildren())
    collect(child, out);
}

// Keys common to every widget; the checks below add keys only for progress bars, checkboxes, combo
// boxes and buttons.
json widgetEntry(eWidget* w) {
  json entry{{"kind", w->kind()},
             {"name", w->getName()},
             {"text", w->getText()},
             {"x", w->getPosition().x},
             {"y", w->getPosition().y},
             {"width", w->getSize().width},
             {"height", w->getSize().height},
             {"visible", w->isVisible()},
             {"font", w->hasFont() ? json(w->getFont().name) : json(nullptr)},
             {"foreground", colourName(*w)},
             {"properties", propertiesOf(*w)}};
  if (auto* bar = dynamic_cast<eProgress*>(w)) {
    entry["percent"] = bar->getPerc();
    entry["start"] = bar->getStart();
  }
  if (auto* box = dynamic_cast<eCheckbox*>(w))
    entry["checked"] = box->isChecked() != 0;
  if (auto* combo = dynamic_cast<eComboBox*>(w)) {
    json entries = json::array();
    for (const eListBoxEntryText* e : combo->getEntries())
      entries.push_back(e->getText());
    entry["entries"] = entries;
    // A negative current index means nothing selected and is written as null.
    entry["current"] =
        combo->getCurrentIndex() >= 0 ? json(combo->getCurrentIndex()) : json(nullptr);
  }
  // Buttons are told apart by their kind string, not by a cast.
  if (std::strcmp(w->kind(), "button") == 0)
    entry["shortcut"] = w->getShortcut();
  return entry;
}
}  // namespace

const char* toneThreadState(const OssAudioModel& audio) {
  // Zero opens ever means "none"; otherwise any descriptor still open means "running".
  if (audio.opensInAll() == 0)
    return "none";
  return audio.openDescriptors() > 0 ? "running" : "ended";
}

json dumpState(eWidget* finder, const StandInReceiver& receiver, const OpenDescriptors& open,
               const OssAudioModel& audio, int64_t timeMs) {
  json state;
  state["time_ms"] = timeMs;
  json widgets = json::array();
  if (finder) {
    // The window's size is its client rectangle, while widgets use getSize().
    state["window"] = {{"title", finder->getText()},
                       {"visible", finder->isVisible()},
                       {"x", finder->getPosition().x},
                       {"y", finder->getPosition().y},
                       {"width", finder->getClientRect().width()},
                       {"height", finder->getClientRect().height()},
                       {"foreground", colourName(*finder)},
                       {"help_id", finder->getHelpID()},
                       {"properties", propertiesOf(*finder)}};
    std::vector<eWidget*> all;
    collect(finder, &all);
    // stable_sort keeps the depth-first order among widgets with equal serials.
    std::stable_sort(all.begin(), all.end(),
                     [](eWidget* a, eWidget* b) { return a->serial() < b->serial(); });
    for (eWidget* w : all)
      widgets.push_back(widgetEntry(w));
  } else {
    state["window"] = nullptr;
  }
  state["widgets"] = widgets;

  json boxes = json::array();
  // Boxes come from eMessageBox's own record of shown boxes, not from the top-level widgets.
  for (const eMessageBox::Shown& shown : eMessageBox::messageBoxes()) {
    boxes.push_back({{"text", shown.text}, {"caption", shown.caption}});
  }
  state["message_boxes"] = boxes;

  const StandInReceiver& rx = receiver;
  const eTransponder* tuned = rx.lastTuned();
  // "tuned" is null until the receiver has been tuned once.
  state["receiver"] = {
      {"tuned", tuned ? transponderToJson(*tuned) : json(nullptr)},
      {"tune_count", rx.tuneCount()},
      {"save_power_count", rx.savePowerCount()},
      {"open_descriptors", {{"i2c", open.i2c}, {"frontend", open.frontend}, {"audio", open.audio}}},
      {"tone_thread", toneThreadState(audio)}};
  return state;
}
