/*
 * Static accessors that read four of the controller's flags and write two of them, with no
 * controller object needed; they compile only while AdController grants this struct access.
 */
#pragma once
// Tests reach the service controller's private live settings through here.

#include "services/ad_controller.h"

struct AdControllerProbe {
    static bool tempCounter() { return AdController::tempCounter; }
    static bool isInitDone() { return AdController::isInitDone; }
    static bool firstLevelAlsoAd() { return AdController::firstLevelAlsoAd; }
    static bool needAdOnLCLF() { return AdController::needAdOnLCLF; }
    static void setFirstLevelAlsoAd(bool v) { AdController::firstLevelAlsoAd = v; }
    static void setNeedAdOnLCLF(bool v) { AdController::needAdOnLCLF = v; }
};
