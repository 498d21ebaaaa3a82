// A domain of the Setup-driven policy update as data: the blocks it writes, the variables it
// reads, the processor values its rows compare with, and its steps in order, each a table of rows
// or the code for what rows cannot say. One runner does what every domain does the same way
// (locate the tables, find the blocks, read the variables, run the steps), so a new domain is its
// description, its row tables and its code-only steps.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/policy_rows.h"

// ---- Lists ----
// A constant array seen as a pointer and a count, so that a description can hold lists of any
// length. Walked by index only: a constant check never compares addresses.
template <typename T>
struct PolicyList {
  const T* Items = nullptr;
  UINTN Count = 0;

  constexpr PolicyList() = default;
  template <UINTN N>
  constexpr PolicyList(const T (&items)[N]) : Items(items), Count(N) {}  // NOLINT: lists are named arrays
  constexpr const T& operator[](UINTN i) const { return Items[i]; }
};

// ---- Blocks ----
struct PolicyDomainBlock {
  ConfigBlockId Id;
  bool Required;  // not found (or its table absent): the domain writes nothing and returns that status
};

constexpr PolicyDomainBlock Uses(ConfigBlockId id) { return {id, false}; }
constexpr PolicyDomainBlock Needs(ConfigBlockId id) { return {id, true}; }

// ---- Variables ----
struct PolicyVariableRead {
  PolicyVariable Variable;
  bool Tested;  // its status gates steps and may be the domain's result; other reads map as zeros
};

constexpr PolicyVariableRead Reads(PolicyVariable v) { return {v, false}; }
constexpr PolicyVariableRead ReadsTested(PolicyVariable v) { return {v, true}; }

// ---- Context values ----
// Values from outside the variables that rows compare with or copy, read once after the variables
// so that the access log shows each outside value read exactly as often as the domain needs it.
//   Msr: Count fields of Width bits, the first at FirstBit and each next one BitStride bits higher,
//     all from one read of the register, into the context from index Index on.
//   Pcd8, PcdBool: dynamic setting number Register, through Get8 or GetBool (0 or 1).
//   Query: what Query answers, for a probe of the hardware that the module does in code (which PCH
//     this is, whether a PCI function answers).
//   Computed: 0 until a code step of the domain sets it; rows after that step compare with it. For a
//     value that depends on the run itself (a block field, a register read only on some paths).
enum class PolicyContextKind : uint8_t { Msr, Pcd8, PcdBool, Query, Computed };

using PolicyContextQuery = uint32_t (*)();

struct PolicyContextValue {
  PolicyContextKind Kind;
  uint8_t Index;
  uint32_t Register;
  uint8_t FirstBit;
  uint8_t Width;
  uint8_t Count;
  uint8_t BitStride;
  PolicyContextQuery Query = nullptr;
};

constexpr PolicyContextValue MsrFields(uint8_t index, uint32_t msr, uint8_t firstBit, uint8_t width,
                                       uint8_t count = 1, uint8_t bitStride = 0) {
  return {PolicyContextKind::Msr, index, msr, firstBit, width, count, bitStride};
}
constexpr PolicyContextValue Pcd8Value(uint8_t index, uint32_t token) {
  return {PolicyContextKind::Pcd8, index, token, 0, 8, 1, 0};
}
constexpr PolicyContextValue PcdBoolValue(uint8_t index, uint32_t token) {
  return {PolicyContextKind::PcdBool, index, token, 0, 1, 1, 0};
}
constexpr PolicyContextValue QueryValue(uint8_t index, PolicyContextQuery query) {
  return {PolicyContextKind::Query, index, 0, 0, 32, 1, 0, query};
}
constexpr PolicyContextValue ComputedValue(uint8_t index) {
  return {PolicyContextKind::Computed, index, 0, 0, 32, 1, 0};
}

// Room for the context values of one domain.
inline constexpr UINTN PolicyContextCapacity = 24;

// ---- Steps ----
struct PolicyDomainRun;

// Code for what rows cannot say. An error ends the domain with that status; the steps after it do
// not run.
using PolicyCodeStep = EFI_STATUS (*)(PolicyDomainRun& run);

enum class PolicyStepKind : uint8_t {
  Rows,         // ApplyPolicyRows
  EntryRows,    // ApplyPolicyRowsForEach over Entries entries
  Code,
};

enum class PolicyStepGate : uint8_t {
  Always,
  TestedReadSucceeded,  // only when the domain's tested variable read returned success
};

struct PolicyStep {
  PolicyStepKind Kind;
  PolicyStepGate Gate;
  uint16_t Entries;
  const PolicyRow* Rows;
  UINTN RowCount;
  PolicyCodeStep Code;
};

template <UINTN N>
constexpr PolicyStep RowsStep(const PolicyRow (&rows)[N], PolicyStepGate gate = PolicyStepGate::Always) {
  return {PolicyStepKind::Rows, gate, 0, rows, N, nullptr};
}
template <UINTN N>
constexpr PolicyStep EntryRowsStep(const PolicyRow (&rows)[N], uint16_t entries,
                                   PolicyStepGate gate = PolicyStepGate::Always) {
  return {PolicyStepKind::EntryRows, gate, entries, rows, N, nullptr};
}
constexpr PolicyStep CodeStep(PolicyCodeStep code, PolicyStepGate gate = PolicyStepGate::Always) {
  return {PolicyStepKind::Code, gate, 0, nullptr, 0, code};
}

// ---- The description ----
enum class PolicyDomainResult : uint8_t {
  Success,           // success unless a code step fails
  TestedReadStatus,  // the status of the tested read, unless a code step fails
};

struct PolicyDomain {
  PolicyList<PolicyDomainBlock> Blocks = {};
  // The post-memory table must be there even when no block is required: its absence ends the run
  // with the status of the lookup before anything is read.
  bool NeedsPostMemTable = false;
  bool NeedsVariableService = false;  // located after the blocks; absent: nothing is read or written
  PolicyList<PolicyVariableRead> Variables = {};  // read in this order, after the blocks
  PolicyList<PolicyContextValue> Context = {};    // read in this order, after the variables
  PolicyList<PolicyStep> Steps = {};
  PolicyDomainResult Result = PolicyDomainResult::Success;
};

// ---- What a step sees ----
struct PolicyDomainRun {
  PolicyTable* Tables[2];                  // by PolicyStage; null when the PPI is absent
  ConfigBlock* Blocks[ConfigBlockIdCount];  // the domain's blocks that were found, else null
  const uint8_t* Variables[PolicyVariableCount];
  uint32_t Context[PolicyContextCapacity];
  EFI_STATUS TestedReadStatus;

  ConfigBlock* Block(ConfigBlockId id) const { return Blocks[id]; }
  PolicyTable* Table(PolicyStage stage) const { return Tables[static_cast<UINTN>(stage)]; }
  // The domain's buffer of v, or null when the domain does not read it.
  const uint8_t* Variable(PolicyVariable v) const { return Variables[static_cast<UINTN>(v)]; }
  PolicyRowScope Scope() const;
};

// ---- Running ----
// The bytes of variable buffers a domain needs: the sum of the sizes of the variables it reads.
constexpr UINTN PolicyDomainStorageSize(const PolicyDomain& domain) {
  UINTN size = 0;
  for (UINTN i = 0; i < domain.Variables.Count; ++i) size += PolicyVariableSize(domain.Variables[i].Variable);
  return size;
}

// Runs the domain with its variable buffers in storage (at least PolicyDomainStorageSize bytes;
// EFI_BUFFER_TOO_SMALL and nothing done otherwise). In order: locate the tables its blocks live in
// (post-memory first; a needed post-memory table that is absent ends the run with that status),
// find its blocks (a required one missing ends the run with that status),
// locate the variable service when it needs it (its failure ends the run), read its variables,
// read its context values, run its steps.
EFI_STATUS RunPolicyDomain(const PolicyDomain& domain, uint8_t* storage, UINTN storageSize);

// Runs the domain with buffers of exactly the size it needs on the stack.
template <const PolicyDomain& Domain>
EFI_STATUS RunPolicyDomain() {
  constexpr UINTN Size = PolicyDomainStorageSize(Domain);
  uint8_t storage[Size > 0 ? Size : 1];
  return RunPolicyDomain(Domain, storage, Size);
}

// ---- Checking a description at compile time ----
// True when every block is in the catalogue and listed once, every variable is read once, every
// context value fits the context, and every row of every row step reads only the domain's
// variables and context and writes only the domain's blocks (a row of a block the domain does not
// look up would be skipped without a word).
constexpr bool PolicyDomainWellFormed(const PolicyDomain& domain) {
  for (UINTN i = 0; i < domain.Blocks.Count; ++i) {
    if (domain.Blocks[i].Id >= ConfigBlockIdCount) return false;
    for (UINTN j = i + 1; j < domain.Blocks.Count; ++j)
      if (domain.Blocks[j].Id == domain.Blocks[i].Id) return false;
  }
  uint32_t variables = 0;
  for (UINTN i = 0; i < domain.Variables.Count; ++i) {
    const uint32_t bit = VariableMask(domain.Variables[i].Variable);
    if ((variables & bit) != 0) return false;
    variables |= bit;
  }
  UINTN contextCount = 0;
  for (UINTN i = 0; i < domain.Context.Count; ++i) {
    const PolicyContextValue& c = domain.Context[i];
    if (c.Count == 0 || c.Width == 0 || c.Width > 32 || c.FirstBit + (c.Count - 1u) * c.BitStride + c.Width > 64)
      return false;
    if (c.Index + c.Count > PolicyContextCapacity) return false;
    if (c.Index + c.Count > contextCount) contextCount = c.Index + c.Count;
  }
  for (UINTN s = 0; s < domain.Steps.Count; ++s) {
    const PolicyStep& step = domain.Steps[s];
    if (step.Kind == PolicyStepKind::Code) continue;
    if (step.Kind == PolicyStepKind::EntryRows && step.Entries == 0) return false;
    for (UINTN r = 0; r < step.RowCount; ++r) {
      const PolicyRow& row = step.Rows[r];
      bool listed = false;
      for (UINTN b = 0; b < domain.Blocks.Count; ++b) listed = listed || domain.Blocks[b].Id == row.Block;
      if (!listed) return false;
      const UINTN last = step.Kind == PolicyStepKind::EntryRows ? step.Entries - 1u : row.Repeat.Count - 1u;
      if (step.Kind == PolicyStepKind::EntryRows && row.Repeat.Count != 1) return false;
      if (!PolicyRowWellFormed(row, last, variables, contextCount)) return false;
    }
  }
  return true;
}
