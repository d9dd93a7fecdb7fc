// A typed store's image taken as a whole, for the tools that read and write
// stores whole (xdb): whether the file could be read, an image emptied, the
// header-only image of a new store, and the removal of a range of keys.
#pragma once

#include <zorvo/Dbm.h>

namespace dbt {

// True when the handle's file exists but could not be read: nothing may be
// written over it.
bool ImageUnread(const DbTHandle* h);

// Empties the handle's image (the store then has no records and no format).
void DropImage(DbTHandle* h);

// Gives a handle without an image the header of a new typed store; false when
// no memory is left.
bool NewHeaderImage(DbTHandle* h);

// Removes from the image the records whose key begins with the first length
// bytes of prefix; 1 when any was removed. Nothing is written to the file.
int RemoveWithPrefix(DbTHandle* h, const char* prefix, int length);

} // namespace dbt
