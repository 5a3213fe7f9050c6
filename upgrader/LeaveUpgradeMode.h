#pragma once

/** Tells every unit in upgrade mode to restart normally: each output port that isUpgradeDevice
    accepts is sent the sync message and the reset frame. Returns true when, 50 ms later, no
    output port name contains "Velk firmware upgrade".
*/
bool leaveUpgradeMode();
