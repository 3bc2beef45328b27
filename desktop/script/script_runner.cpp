/*
 * Carries out a parsed script from the main loop's idle calls. idle runs commands in order from
 * `next` and returns after each wait or key, so the loop acts on it before the next call; the
 * first command that fails records "<source>:<line>: <problem>" and ends the run. Widget commands
 * resolve through the target's widget lookup, model commands go through actOnModel, and file
 * commands go to the target's writers. checkAllRan runs once the loop has ended.
 */
#include "script_runner.h"

#include "input/shown_text.h"

namespace {
using Kind = ScriptCommand::Kind;
}  // namespace

ScriptRunner::ScriptRunner(const Script& s, std::string src, ScriptTarget& t)
    : script(s), source(std::move(src)), target(t) {}

void ScriptRunner::idle(eMainloop& loop) {
  while (!finished && next < script.commands.size()) {
    // `next` advances before the command runs, so a failed command is never retried.
    const ScriptCommand& command = script.commands[next++];
    std::string problem;
    if (!execute(command, loop, &problem)) {
      failure = source + ":" + std::to_string(command.line) + ": " + problem;
      finished = true;
      break;
    }
    // Returning here, without pressing exit, lets the loop apply the time advance or key before
    // the next idle call.
    if (command.kind == Kind::wait || command.kind == Kind::key)
      return;
  }
  // onFinished runs only when every command succeeded, since a failure has already set `finished`
  // inside the loop.
  if (!finished) {
    finished = true;
    if (onFinished)
      onFinished();
  }
  // Reached at the end and at every idle call afterwards, so exit keeps being pressed until the
  // loop closes.
  loop.postKey(eKey::exit);
}

void ScriptRunner::checkAllRan() {
  // An earlier failure is kept as the first error; a `next` past the end means every command was
  // taken.
  if (failed() || next >= script.commands.size())
    return;
  failure = source + ":" + std::to_string(script.commands[next].line) +
            ": not run: the finder closed before this line";
}

bool ScriptRunner::actOnModel(const ScriptCommand& c, std::string* problem) {
  DesktopReceiver& receiver = target.receiver();
  // Checked before the switch, so a receiver without a model gets this message rather than the
  // generic refusal below.
  if (!receiver.takesModelCommands()) {
    *problem = "this receiver has no model to move or pin (" + receiver.name() +
               "): this works on the simulated receiver";
    return false;
  }
  bool done = false;
  switch (c.kind) {
    case Kind::dish:
      done = receiver.setPointingError(c.azimuth, c.elevation);
      break;
    case Kind::reg:
      done = receiver.pinRegisters(c.address, c.reg, c.bytes);
      break;
    case Kind::unreg:
      done = receiver.unpinRegisters(c.address, c.reg);
      break;
    case Kind::frontend:
      done = receiver.pinFrontend(c.field, static_cast<long>(c.number));
      break;
    case Kind::fault:
      done = receiver.setDeviceFault(c.field, c.operation, c.on);
      break;
    default:
      break;
  }
  // `done` also stays false for a kind that reaches the default branch.
  if (!done)
    *problem = "the receiver does not take this command";
  return done;
}

bool ScriptRunner::execute(const ScriptCommand& c, eMainloop& loop, std::string* problem) {
  switch (c.kind) {
    case Kind::wait:
      loop.advance(static_cast<long>(c.number));
      return true;
    case Kind::key:
      loop.postKey(c.key);
      return true;
    case Kind::select:
    case Kind::toggle:
    case Kind::focus: {
      eWidget* widget = target.findWidget(c.widget);
      // Leniency covers only a missing widget; a widget of the wrong kind still fails.
      if (!widget && lenient)
        return true;
      if (!widget) {
        *problem = "no widget named " + quotedText(c.widget) + " in the open window";
        return false;
      }
      if (c.kind == Kind::focus) {
        widget->setFocus(widget);
        return true;
      }
      if (c.kind == Kind::toggle) {
        auto* box = dynamic_cast<eCheckbox*>(widget);
        if (!box) {
          *problem = quotedText(c.widget) + " is a " + widget->kind() + ", not a check box";
          return false;
        }
        box->toggle();
        return true;
      }
      auto* combo = dynamic_cast<eComboBox*>(widget);
      if (!combo) {
        *problem = quotedText(c.widget) + " is a " + widget->kind() + ", not a combo box";
        return false;
      }
      // A nonzero result from choose is reported as an entry the combo box does not have.
      if (combo->choose(static_cast<int>(c.number)) != 0) {
        *problem = quotedText(c.widget) + " has " + std::to_string(combo->getCount()) +
                   " entries, no entry " + std::to_string(c.number);
        return false;
      }
      return true;
    }
    case Kind::dish:
    case Kind::reg:
    case Kind::unreg:
    case Kind::frontend:
    case Kind::fault:
      return actOnModel(c, problem);
    case Kind::dump:
      return target.writeDump(c.path, problem);
    case Kind::png:
      return target.writePng(c.path, problem);
    case Kind::window:
      return target.writeWindowPng(c.path, c.width, c.height, problem);
    case Kind::scan:
      return target.writeScan(c.path, problem);
  }
  // Reached only by a kind value outside the enumerated cases.
  return true;
}
