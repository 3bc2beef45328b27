# The desktop's package: a .deb of the desktop program (cpack --preset desktop, or cpack in the
# build folder). It holds the desktop component and the module the program loads (the receiver
# component of this build), with dependencies read from what the programs link.

set(CPACK_PACKAGE_NAME vevovuvado-desktop)
set(CPACK_PACKAGE_VENDOR "The Vevovuvado developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop program for the Vevovuvado antenna-alignment plug-in")
set(CPACK_PACKAGE_DESCRIPTION
  "Runs the finder plug-in module on a stand-in for the receiver's GUI host, on a simulated receiver or on a real DVB card of this PC: a window with the finder and a panel, a page for a phone at the dish, a headless demonstration that writes the window, the tone and the debug log, and scripted runs.

On a card the satellites and regions are named by Debian's scan tables (dtv-scan-tables). On a card with an STV0299 or STV0288 the finder reads the demodulator's registers over i2c-dev: load the module (modprobe i2c-dev; to keep it, put i2c-dev in /etc/modules-load.d/i2c-dev.conf) and give your user /dev/i2c-N (i2c-tools' udev rule gives it to the group i2c). Without it the card's statistics are read instead.")
set(CPACK_PACKAGE_CONTACT "${VEVOVUVADO_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL desktop receiver)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tables name the satellites and regions of --satellite and --region; the simulator runs
# without them. i2c-tools' udev rule lets the group i2c open a card's buses; dvb-tools has
# dvbv5-scan, which writes channel files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dtv-scan-tables")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "i2c-tools, dvb-tools")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/plugin/host)
include(CPack)
