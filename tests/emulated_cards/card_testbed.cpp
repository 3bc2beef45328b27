/*
 * Builds the umockdev testbed for one card and routes each emulated node's calls to the frontend,
 * demux or I2C emulation. The constructor writes device descriptions parents first and records
 * sysfs paths children first. build() adds those descriptions and attaches one ioctl handler per
 * emulated node, each with a HandlerContext holding the card, the node's kind and the plug-in
 * generation current when it was made. unplug() marks the card, sends remove uevents and deletes
 * the devices. plugIn() detaches the handlers, raises the generation and builds again, so
 * descriptors from before the replug answer ENODEV.
 */
#include "card_testbed.h"

#include <cerrno>
#include <cstdio>

#include "demux_emulation.h"
#include "frontend_emulation.h"
#include "i2c_emulation.h"

namespace emulatedcard {
namespace {

// This is the card's PCI device in sysfs; every other device path here lies under it.
constexpr const char* kCardPath = "/sys/devices/pci0000:00/0000:00:0d.0";

struct HandlerContext {
  CardState* card;
  EmulatedNode kind;
  int generation;  // the plug-in the node was made at
  std::string node;
};

// A descriptor opened before the card was pulled out stays dead when the card comes back, as
// the kernel makes a new device of a USB box plugged in again.
bool staleDescriptor(HandlerContext* context, IoctlCall& call) {
  std::lock_guard<std::mutex> lock(context->card->mutex());
  // The call is counted before the staleness check, so calls on dead descriptors are counted too.
  context->card->called(context->node);
  // A context made before a replug keeps its old generation. For example, a context from build 0
  // after one plugIn() sees 1 and fails with ENODEV.
  if (context->generation == context->card->generation())
    return false;
  call.fail(ENODEV);
  return true;
}

gboolean handleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  auto* context = static_cast<HandlerContext*>(data);
  IoctlCall call(client);
  if (staleDescriptor(context, call))
    return TRUE;
  // Every EmulatedNode is covered; the frontend breaks out to the call below the switch.
  switch (context->kind) {
    case EmulatedNode::bus:
      return answerI2cIoctl(*context->card, client, call);
    case EmulatedNode::demux:
      return answerDemuxIoctl(*context->card, client, call);
    case EmulatedNode::frontend:
      break;
  }
  return answerFrontendIoctl(*context->card, call);
}

gboolean handleRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  auto* context = static_cast<HandlerContext*>(data);
  // Returning FALSE tells umockdev this handler did not take the read. Only the bus and the demux
  // answer read() here.
  if (context->kind == EmulatedNode::frontend)
    return FALSE;
  IoctlCall call(client);
  if (staleDescriptor(context, call))
    return TRUE;
  return context->kind == EmulatedNode::bus ? answerI2cRead(*context->card, client, call)
                                            : answerDemuxRead(*context->card, client, call);
}

gboolean handleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  auto* context = static_cast<HandlerContext*>(data);
  // Only the bus node answers write(); for the frontend and the demux this handler returns FALSE.
  if (context->kind != EmulatedNode::bus)
    return FALSE;
  IoctlCall call(client);
  if (staleDescriptor(context, call))
    return TRUE;
  return answerI2cWrite(*context->card, client, call);
}

void clientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  auto* context = static_cast<HandlerContext*>(data);
  const std::string node = umockdev_ioctl_client_get_devnode(client);
  std::lock_guard<std::mutex> lock(context->card->mutex());
  context->card->opened(node);
  // umockdev connects to the emulation as the command calls open(), before the kernel has
  // answered it: an attempt, which a refused open makes too. And umockdev 0.17 does not tell
  // when a descriptor closes ("client-vanished" never comes): the runner counts what is still
  // open when the command exits instead.
  context->card->record().line("open-attempt " + node);
}

void freeContext(gpointer data, GClosure*) {
  delete static_cast<HandlerContext*>(data);
}

template <class F>
void connect(UMockdevIoctlBase* handler, const char* signal, F* function, HandlerContext* context,
             bool owns) {
  // The handler is cast to GCallback, and glib calls it with the signal's own arguments, so each
  // handler's parameters match its signal. Only an owning connection frees the context when it is
  // disconnected.
  g_signal_connect_data(handler, signal, reinterpret_cast<GCallback>(function), context,
                        owns ? freeContext : nullptr, GConnectFlags{});
}

std::string dvbDevice(const char* type, int minor) {
  char text[512];
  // The type fills the sysfs path, node name, DEVNAME and DVB_DEVICE_TYPE, and minor fills MINOR
  // and dev. For example, "demux" with 4 gives /dev/dvb/adapter0/demux0 at 212:4.
  std::snprintf(text, sizeof text,
                "P: /devices/pci0000:00/0000:00:0d.0/dvb/dvb0.%s0\n"
                "N: dvb/adapter0/%s0=00\n"
                "E: DEVNAME=/dev/dvb/adapter0/%s0\n"
                "E: DVB_ADAPTER_NUM=0\n"
                "E: DVB_DEVICE_NUM=0\n"
                "E: DVB_DEVICE_TYPE=%s\n"
                "E: MAJOR=212\n"
                "E: MINOR=%d\n"
                "E: SUBSYSTEM=dvb\n"
                "A: dev=212:%d\n",
                type, type, type, type, minor, minor);
  return text;
}

}  // namespace

CardTestbed::CardTestbed(CardState& card, const TestbedLayout& layout)
    : card_(card), layout_(layout) {
  testbed_ = umockdev_testbed_new();
  // With no adapter the testbed stays empty: no devices, nodes or handlers, and ok() stays true.
  if (!layout.adapter)
    return;
  // The card's own device: a PCI function whose driver registered the adapter.
  descriptions_.push_back(
      "P: /devices/pci0000:00/0000:00:0d.0\n"
      "E: DRIVER=emulated-dvb\n"
      "E: PCI_CLASS=48000\n"
      "E: PCI_ID=1AF4:10F0\n"
      "E: PCI_SUBSYS_ID=1AF4:0001\n"
      "E: PCI_SLOT_NAME=0000:00:0d.0\n"
      "E: SUBSYSTEM=pci\n"
      "A: vendor=0x1af4\n"
      "A: device=0x10f0\n"
      "A: class=0x048000\n");
  descriptions_.push_back(dvbDevice("frontend", 0));
  descriptions_.push_back(dvbDevice("demux", 4));
  descriptions_.push_back(dvbDevice("dvr", 5));
  // devices_ lists children before parents, so unplug() removes leaves first, and the card's own
  // path, pushed last, goes last.
  devices_ = {std::string(kCardPath) + "/dvb/dvb0.frontend0",
              std::string(kCardPath) + "/dvb/dvb0.demux0",
              std::string(kCardPath) + "/dvb/dvb0.dvr0"};
  nodes_ = {"/dev/dvb/adapter0/frontend0", "/dev/dvb/adapter0/demux0", "/dev/dvb/adapter0/dvr0"};
  // The dvr node is described but not in emulated_, so no handler is attached to it.
  emulated_ = {{"/dev/dvb/adapter0/frontend0", EmulatedNode::frontend},
               {"/dev/dvb/adapter0/demux0", EmulatedNode::demux}};
  // These are the bus adapter and its i2c-dev child. With i2cBus 3 they are .../i2c-3 and
  // .../i2c-3/i2c-dev/i2c-3, with the node /dev/i2c-3.
  if (card.kind().hasBus) {
    const int n = layout.i2cBus;
    char text[768];
    std::snprintf(text, sizeof text,
                  "P: /devices/pci0000:00/0000:00:0d.0/i2c-%d\n"
                  "E: SUBSYSTEM=i2c\n"
                  "A: name=emulated card I2C to demod\n",
                  n);
    descriptions_.push_back(text);
    std::snprintf(text, sizeof text,
                  "P: /devices/pci0000:00/0000:00:0d.0/i2c-%d/i2c-dev/i2c-%d\n"
                  "N: i2c-%d=00\n"
                  "E: DEVNAME=/dev/i2c-%d\n"
                  "E: MAJOR=89\n"
                  "E: MINOR=%d\n"
                  "E: SUBSYSTEM=i2c-dev\n"
                  "A: dev=89:%d\n"
                  "A: name=emulated card I2C to demod\n",
                  n, n, n, n, n, n);
    descriptions_.push_back(text);
    const std::string adapterPath = std::string(kCardPath) + "/i2c-" + std::to_string(n);
    // The i2c-dev child is pushed before its adapter so that devices_ stays children first.
    devices_.push_back(adapterPath + "/i2c-dev/i2c-" + std::to_string(n));
    devices_.push_back(adapterPath);
    nodes_.push_back("/dev/i2c-" + std::to_string(n));
    emulated_.push_back({nodes_.back(), EmulatedNode::bus});
  }
  devices_.push_back(kCardPath);
  build();
}

void CardTestbed::build() {
  // Descriptions are added in the order they were pushed, which is parents first. Handlers are
  // attached only after every device exists.
  for (const std::string& description : descriptions_)
    add(description);
  for (const auto& [node, kind] : emulated_)
    attach(node, kind);
}

CardTestbed::~CardTestbed() {
  // The handlers are unreffed before the testbed.
  for (UMockdevIoctlBase* handler : handlers_)
    g_object_unref(handler);
  if (testbed_)
    g_object_unref(testbed_);
}

std::string CardTestbed::rootDir() const {
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  // A null root gives an empty string, so backingFile() then returns the node path alone.
  std::string dir = root ? root : "";
  g_free(root);
  return dir;
}

std::vector<std::string> CardTestbed::nodes() const {
  return nodes_;
}

std::string CardTestbed::backingFile(const std::string& node) const {
  return rootDir() + node;
}

void CardTestbed::add(const std::string& description) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &error)) {
    // Only the latest failure is kept in error_, and the remaining devices are still added.
    error_ = std::string("umockdev refused a device: ") + (error ? error->message : "?");
    g_clear_error(&error);
  }
}

void CardTestbed::attach(const std::string& node, EmulatedNode kind) {
  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  // The generation is read under the card's mutex because the worker thread may touch the card at
  // the same time. The context keeps this build's number for staleDescriptor.
  int generation = 0;
  {
    std::lock_guard<std::mutex> lock(card_.mutex());
    generation = card_.generation();
  }
  auto* context = new HandlerContext{&card_, kind, generation, node};
  // Only the handle-ioctl connection owns the context, so it is freed once, while the other three
  // connections share the same pointer.
  connect(handler, "handle-ioctl", &handleIoctl, context, true);
  connect(handler, "handle-read", &handleRead, context, false);
  connect(handler, "handle-write", &handleWrite, context, false);
  connect(handler, "client-connected", &clientConnected, context, false);
  handlers_.push_back(handler);
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler, &error)) {
    error_ = "umockdev cannot emulate " + node + ": " + (error ? error->message : "?");
    g_clear_error(&error);
  }
}

void CardTestbed::unplug() {
  {
    std::lock_guard<std::mutex> lock(card_.mutex());
    card_.unplug();
    card_.record().line("unplug");
  }
  // All remove uevents go out before any device is deleted, so each event names a device that
  // still exists.
  for (const std::string& device : devices_)
    umockdev_testbed_uevent(testbed_, device.c_str(), "remove");
  for (const std::string& device : devices_)
    umockdev_testbed_remove_device(testbed_, device.c_str());
}

void CardTestbed::plugIn() {
  // The same devices and nodes again, as a USB box's driver registers them anew.
  for (const auto& [node, what] : emulated_)
    umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
  {
    std::lock_guard<std::mutex> lock(card_.mutex());
    // Raising the generation before build() gives the new contexts the new number, which differs
    // from every older context's number.
    card_.plugIn();
    card_.record().line("plug-in");
  }
  build();
  // Walking the children-first list backwards sends the add uevents parents first.
  for (auto device = devices_.rbegin(); device != devices_.rend(); ++device)
    umockdev_testbed_uevent(testbed_, device->c_str(), "add");
}

}  // namespace emulatedcard
