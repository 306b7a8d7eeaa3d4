#pragma once
// Access::<LABEL> and Relate::<LABEL>: the names procedures use for a file's access
// object and relation manager.
//
// The platform does not know the data library's files; the data library declares the
// names once for each of its file objects, inside its own namespace:
//
//   // a header of the data library, for every file
//   namespace klvdata {
//   KLV_FILE_MANAGERS(APVENDOR, APVENDOR)        // name, file object
//   KLV_FILE_MANAGERS(JCCOD, JCCOD_FILE)         // a file whose object is JCCOD_FILE
//   }
//
// and procedures (which use `namespace klvdata`) write
//
//   if (Access::APVENDOR.TryFetch(APVENDOR.KeyVendorID) == Level::Benign) ...
//   Relate::APVENDOR.Delete(false);
//
// The names are references bound on first use of the header: they only take the file
// object's address, so the order in which the program's globals are made does not
// matter. Without the declarations, access(file) and relate(file) give the same objects.
#include "platform/abc/file_manager.hpp"
#include "platform/abc/relation_manager.hpp"

// The file object is named through a function in the enclosing namespace, where its
// name means the file object (inside Access, the new name would hide it).
#define KLV_FILE_MANAGERS(NAME, FILE_OBJECT)                                               \
  inline ::klv::db::File& klv_file_object_##NAME() { return FILE_OBJECT; }                \
  namespace Access {                                                                     \
  inline ::klv::abc::FileManager& NAME = ::klv::abc::access(klv_file_object_##NAME());   \
  }                                                                                      \
  namespace Relate {                                                                     \
  inline ::klv::abc::RelationManager& NAME = ::klv::abc::relate(klv_file_object_##NAME()); \
  }
