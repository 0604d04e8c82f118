#pragma once
// The start-up of a program that drives the connectors: each connector's data module in
// the common layer's factory, the ACD library check, the dOdede sign-in, the pickers and
// the settings popups. Called once, on the main thread, before the first import.
void InstallerConnecteurs();
