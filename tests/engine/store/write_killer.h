// A kill at a chosen disk write: once armed, the process SIGKILLs itself just before its n-th
// write to any file SQLite opens (the database, its log, its journal), counted from the arming.
// Works by putting a thin file layer in front of SQLite's own as the default one; meant for a
// forked child that is about to be killed.
#pragma once

namespace store_test {

// Installs the layer (once per process) and counts from zero; n < 1 disarms it. Only files SQLite
// opens after the first call go through the layer: call it with 0 before opening the store.
void killBeforeWrite(int n);
// Writes counted since the last arming.
int writesSinceArmed();

}  // namespace store_test
