// DataReplacing: the one operation by which a store takes over the content of a full-data
// export (DataDump) in place of its own: Exercises its two item lists, History its events, Notes
// the notes lists of the dump's items. Nothing in the program calls it yet; it exists so that an
// import can be added without new store operations. Main thread, like every store.
#pragma once

namespace tarn {

struct DataDump;

class DataReplacing {
 public:
  virtual ~DataReplacing() = default;

  /// Replaces this store's content by the dump's, through the store's usual saving (so an
  /// unreadable stored value is kept aside before it is replaced).
  virtual void replaceData(const DataDump& dump) = 0;

 protected:
  DataReplacing() = default;
  DataReplacing(const DataReplacing&) = default;
  DataReplacing& operator=(const DataReplacing&) = default;
};

}  // namespace tarn
