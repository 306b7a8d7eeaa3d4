#pragma once
// Requests a caller gives a procedure, and the procedure's responses: the one definition
// the window layer, the class library and the data library (GLOBALREQUEST,
// GLOBALRESPONSE) share.
namespace klv::ui {

inline constexpr int InsertRecord = 1;
inline constexpr int ChangeRecord = 2;
inline constexpr int DeleteRecord = 3;
inline constexpr int SelectRecord = 4;
inline constexpr int ProcessRecord = 5;
inline constexpr int ViewRecord = 6;
inline constexpr int RequestCompleted = 1;
inline constexpr int RequestCancelled = 2;

}  // namespace klv::ui
