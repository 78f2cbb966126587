#pragma once

// The user guide's topic of each window, the number F1 opens it at (an `id` in
// UsrGHlp.hlp). A window sets its own as its "helpContext" property; a window without
// one would open its owner's topic, or the contents.
namespace HelpTopic {

inline constexpr int ControlCenter = 1046;
inline constexpr int Roadmap = 1050;
inline constexpr int Tutor = 1078;
inline constexpr int CheckYourWork = 1080;
inline constexpr int Pretest = 1086;
inline constexpr int ProgressReport = 1090;
inline constexpr int PostTest = 1095;
inline constexpr int Reset = 1113;
inline constexpr int ResetOptions = 1115;
inline constexpr int Syllabi = 1118;
inline constexpr int EditSyllabus = 1120;
inline constexpr int Preskills = 1122;
inline constexpr int Roster = 1130;
inline constexpr int Login = 1132;
inline constexpr int NewStudent = 1134;
inline constexpr int StudentInfo = 1136;
inline constexpr int SetPassword = 1138;
inline constexpr int OpenCourse = 1139;
inline constexpr int Preferences = 1140;
inline constexpr int PathInfo = 1142;
inline constexpr int Tutorials = 1150;
inline constexpr int SymbolLegend = 1152;

} // namespace HelpTopic
