#pragma once
// Brings an account set made by an older release up to the current table layout. Runs at every login.
void upgradeDb();
