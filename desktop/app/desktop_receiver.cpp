/*
 * Chooses the finder mode from a frontend type; unlisted types give none.
 */
#include "desktop_receiver.h"

FinderMode finderModeOf(int frontendType) {
  switch (frontendType) {
    case 0:
      return FinderMode::satellite;
    case 2:
      return FinderMode::terrestrial;
    default:
      return FinderMode::none;
  }
}
