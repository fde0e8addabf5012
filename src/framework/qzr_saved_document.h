// Documents the client saves to show them: the folder they go to and the file a document a
// server sends (an answer of action 20106, through the web bridge or the document request) is
// saved as. The folder is the home's temporary folder, where the loopback server serves
// nothing: a document never becomes a page of the client's own web origin, whatever its name.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Every saved document's file name begins with it; the document's own name follows.
inline constexpr std::string_view kQzrDocumentFilePrefix = "查看资讯";
// What the customer is told when a document came but could not be saved.
inline constexpr std::string_view kQzrDocumentNotSavedText = "文件保存失败";

// <home>/tmp, made when missing.
std::filesystem::path qzrDocumentFolder();

// A document's own name in the name a page or a server gives it: the part after the last "/"
// or "\" ("" when there is none); nothing for "." and ".." and a name with control characters.
std::optional<std::string> qzrDocumentOwnName(std::string_view given);

// The file name a server document of these bytes is saved as: the prefix, its own name and
// the extension of its kind, which is
// - the kind its first bytes show (a PDF, a PNG, JPEG or GIF picture): the name's own
//   extension when it names that kind, else the kind's usual one in its place;
// - otherwise the name's own extension when the preview shows files of it (PDF, pictures,
//   text), else `type` (a page's file type, letters and digits) in its place.
// The own name is shortened (at a character boundary, the extension kept) to at most
// `longestName` bytes in all. Nothing when not even the prefix and the extension fit.
std::optional<std::string> qzrServerDocumentName(std::string_view ownName, std::string_view bytes,
                                                 std::string_view type, std::size_t longestName);

// Saves a server document in the folder (atomically, under the name above fitted to the
// folder's file system): its path when it was written whole, nothing when it was not.
std::optional<std::filesystem::path> qzrSaveServerDocument(std::string_view ownName, std::string_view bytes,
                                                           std::string_view type);
