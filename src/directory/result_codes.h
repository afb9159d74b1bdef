#pragma once

// Result codes of the DIR_ functions.

namespace zevxmlul::directory {

constexpr int kSuccess = 1;
// No container for a new device, or the device found has no child to enter.
constexpr int kNoPlaceForDevice = -1;
// DIR_createDevice: the file did not load.
constexpr int kFileNotLoaded = -2;
// The device, or the settings entry, was not found.
constexpr int kNotFound = -3;
constexpr int kServiceNotFound = -4;
// DIR_getXMLCode: the file did not load.
constexpr int kDocumentNotLoaded = -5;
constexpr int kRootNotCreated = -8;
// DIR_createDeviceWithStatus also gives it when the plain form finds no DEVICES root.
constexpr int kDeviceStepFailed = -9;
constexpr int kServiceStepFailed = -10;
// A step of writing a settings entry, a submenu entry or a status action.
constexpr int kEntryStepFailed = -11;

}  // namespace zevxmlul::directory
