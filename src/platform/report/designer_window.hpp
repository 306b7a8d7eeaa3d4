#pragma once
// Equates of the designer window (CRuntimeReport::EditPage).
namespace klv::report::designer_equates {
inline constexpr const char* TITLE_TEXT = "?Design:Title";      // name, type, "*" when changed
inline constexpr const char* BANDS = "?Design:Bands";           // list of the layout's bands
inline constexpr const char* NEW_BAND = "?Design:NewBand";      // the kind "Add Band" adds
inline constexpr const char* ADD_BAND = "?Design:AddBand";
inline constexpr const char* FIELDS = "?Design:Fields";         // the dictionary's fields by caption
inline constexpr const char* IMAGE = "?Design:Image";           // the selected band, drawn (a PNG's path)
inline constexpr const char* CONTROLS = "?Design:Controls";     // the band's controls
inline constexpr const char* ADD_TEXT = "?Design:AddText";
inline constexpr const char* ADD_FIELD = "?Design:AddField";
inline constexpr const char* ADD_LINE = "?Design:AddLine";
inline constexpr const char* ADD_BOX = "?Design:AddBox";
inline constexpr const char* ADD_PICTURE = "?Design:AddPicture";
inline constexpr const char* DELETE = "?Design:Delete";
inline constexpr const char* TEXT = "?Design:Text";             // text, expression or picture file
inline constexpr const char* PICTURE = "?Design:Picture";       // a field's display picture
inline constexpr const char* X = "?Design:X";
inline constexpr const char* Y = "?Design:Y";
inline constexpr const char* WIDTH = "?Design:Width";
inline constexpr const char* HEIGHT = "?Design:Height";
inline constexpr const char* FONT_FACE = "?Design:FontFace";
inline constexpr const char* FONT_SIZE = "?Design:FontSize";
inline constexpr const char* BOLD = "?Design:Bold";
inline constexpr const char* ITALIC = "?Design:Italic";
inline constexpr const char* COLOUR = "?Design:Colour";         // font colour; border of lines and boxes
inline constexpr const char* ALIGN = "?Design:Align";
inline constexpr const char* TOTAL = "?Design:Total";
inline constexpr const char* RESET = "?Design:Reset";
inline constexpr const char* BAND_HEIGHT = "?Design:BandHeight";
inline constexpr const char* BAND_ON = "?Design:BandOn";
inline constexpr const char* BAND_BREAK = "?Design:BandBreak";
inline constexpr const char* NAME = "?Design:Name";
inline constexpr const char* FILTER = "?Design:Filter";
inline constexpr const char* ORDER = "?Design:Order";
inline constexpr const char* PAPER = "?Design:Paper";
inline constexpr const char* LANDSCAPE = "?Design:Landscape";
inline constexpr const char* PREVIEW = "?Design:Preview";
inline constexpr const char* SAVE = "?Design:Save";
inline constexpr const char* SAVE_AS = "?Design:SaveAs";
inline constexpr const char* CLOSE = "?Design:Close";
}  // namespace klv::report::designer_equates
