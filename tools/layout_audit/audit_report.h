// The audit's findings as a table, checked against the list of accepted findings: a small
// text file, one entry a line, "DEVICE PAGE CHECK VIEW REASON..." (a field "*" matches
// anything, a field ending in "*" matches what starts with the rest; the reason is required),
// "#" starting a comment line.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audit_session.h"

struct AuditAcceptedEntry {
  int line = 0;
  std::string device, page, check, view, reason;
  bool used = false;
};

struct AuditAcceptedList {
  std::vector<AuditAcceptedEntry> entries;
};

// Nothing (and *error) when the file cannot be read or a line lacks a field or its reason.
std::optional<AuditAcceptedList> readAcceptedList(const std::filesystem::path& file, std::string* error);
std::optional<AuditAcceptedList> parseAcceptedList(const std::string& text, std::string* error);

struct AuditReport {
  std::string table;  // ends with "layout audit: N pages, M findings\n"
  bool passed = true; // every finding accepted, every entry used, every page checked
};

// `missing`: registered page classes the targets neither open nor skip. Entries that matched
// nothing count against the run only when every page was audited (`complete`).
AuditReport makeAuditReport(const std::vector<AuditedPage>& pages, AuditAcceptedList* accepted,
                            const std::vector<std::string>& missing, bool complete);

// The reachability walk's accepted classes: "CLASS REASON..." a line, "#" a comment.
struct AuditReachabilityEntry {
  int line = 0;
  std::string className, reason;
};
std::optional<std::vector<AuditReachabilityEntry>> readReachabilityList(const std::filesystem::path& file,
                                                                        std::string* error);
std::optional<std::vector<AuditReachabilityEntry>> parseReachabilityList(const std::string& text, std::string* error);

// Every registered page class that no walk opened must be accepted, and no accepted class may
// have been opened. The table ends with "reachability: N page classes, M opened, K accepted".
AuditReport makeReachabilityReport(const std::vector<AuditReachability>& walks,
                                   const std::vector<AuditReachabilityEntry>& accepted);
