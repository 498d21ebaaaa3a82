/*
 * Runs one policy domain from its description. Every phase fills a single zero-initialised
 * PolicyDomainRun that the later phases read: tables and blocks first, then variable buffers
 * carved from the caller's storage, then context values, and finally the steps in list order. A
 * failure while locating things ends the run before anything is written to a block. A failing code
 * step ends it later, with the writes of earlier steps left in place.
 */
#include "module/policy/policy_domain.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/policy/policy_tables.h"

namespace {

// PostMem comes first so that a needed but absent post-memory table ends the run before the other
// table is looked up.
constexpr PolicyStage StagesInLookupOrder[] = {PolicyStage::PostMem, PolicyStage::PreMem};

bool DomainUsesTable(const PolicyDomain& domain, PolicyStage stage) {
  for (UINTN i = 0; i < domain.Blocks.Count; ++i)
    if (CatalogueEntry(domain.Blocks[i].Id).Table == stage) return true;
  return false;
}

// The tables and blocks; the status of the first required block that is missing, else success.
EFI_STATUS FindDomainBlocks(const PolicyDomain& domain, PolicyDomainRun& run) {
  // Starting from EFI_NOT_FOUND gives a table that was never looked up a failing status, in step
  // with its null pointer in the run.
  EFI_STATUS tableStatus[2] = {EFI_NOT_FOUND, EFI_NOT_FOUND};
  for (const PolicyStage stage : StagesInLookupOrder) {
    const bool needed = stage == PolicyStage::PostMem && domain.NeedsPostMemTable;
    if (!needed && !DomainUsesTable(domain, stage)) continue;
    const UINTN at = static_cast<UINTN>(stage);
    tableStatus[at] = LocatePolicyTable(stage, &run.Tables[at]);
    if (needed && EFI_ERROR(tableStatus[at])) return tableStatus[at];
  }
  for (UINTN i = 0; i < domain.Blocks.Count; ++i) {
    const PolicyDomainBlock& wanted = domain.Blocks[i];
    const ConfigBlockInfo& info = CatalogueEntry(wanted.Id);
    PolicyTable* const table = run.Table(info.Table);
    const EFI_STATUS located = tableStatus[static_cast<UINTN>(info.Table)];
    // An absent table passes its own lookup status on to its blocks, so a required block reports
    // why the table was missing; an optional one just stays null.
    EFI_STATUS status = EFI_ERROR(located) ? located : EFI_NOT_FOUND;
    // A block that is not found stays null: FindConfigBlock leaves its output alone then.
    if (table != nullptr) status = FindConfigBlock(table, info.Guid, &run.Blocks[wanted.Id]);
    if (EFI_ERROR(status) && wanted.Required) return status;
  }
  return EFI_SUCCESS;
}

void ReadDomainVariables(const PolicyDomain& domain, PolicyDomainRun& run, uint8_t* storage) {
  for (UINTN i = 0; i < domain.Variables.Count; ++i) {
    const PolicyVariableRead& read = domain.Variables[i];
    // Zero-filled by the read, so an untested read that fails maps as zeros.
    const EFI_STATUS status = ReadPolicyVariable(read.Variable, storage);
    if (read.Tested) run.TestedReadStatus = status;
    run.Variables[static_cast<UINTN>(read.Variable)] = storage;
    // Buffers lie back to back in list order, which is why the storage must hold the sum of the
    // sizes.
    storage += PolicyVariableSize(read.Variable);
  }
}

void ReadDomainContext(const PolicyDomain& domain, PolicyDomainRun& run) {
  for (UINTN i = 0; i < domain.Context.Count; ++i) {
    const PolicyContextValue& value = domain.Context[i];
    uint64_t raw = 0;
    switch (value.Kind) {
      case PolicyContextKind::Msr:
        raw = ReadMsr(value.Register);
        break;
      case PolicyContextKind::Pcd8:
        raw = PcdGet8(value.Register);
        break;
      case PolicyContextKind::PcdBool:
        raw = PcdGetBool(value.Register) ? 1u : 0u;
        break;
      case PolicyContextKind::Query:
        // Not checked at compile time: the check compares numbers, never addresses.
        raw = value.Query != nullptr ? value.Query() : 0;
        break;
      case PolicyContextKind::Computed:
        break;
    }
    const uint64_t mask = value.Width >= 32 ? 0xFFFFFFFFull : (1ull << value.Width) - 1u;
    // One raw value is split into Count fields: with FirstBit 8, BitStride 8 and Width 8, k = 2
    // takes bits 24 to 31. A Computed value stores 0 here, and a later code step replaces it.
    for (UINTN k = 0; k < value.Count; ++k)
      run.Context[value.Index + k] = static_cast<uint32_t>((raw >> (value.FirstBit + k * value.BitStride)) & mask);
  }
}

EFI_STATUS RunStep(const PolicyStep& step, PolicyDomainRun& run) {
  // A skipped step counts as success, so the domain goes on with the next one. Any status other
  // than EFI_SUCCESS closes the gate, warnings included.
  if (step.Gate == PolicyStepGate::TestedReadSucceeded && run.TestedReadStatus != EFI_SUCCESS) return EFI_SUCCESS;
  switch (step.Kind) {
    case PolicyStepKind::Rows:
      ApplyPolicyRows(step.Rows, step.RowCount, run.Scope());
      return EFI_SUCCESS;
    case PolicyStepKind::EntryRows:
      ApplyPolicyRowsForEach(step.Rows, step.RowCount, step.Entries, run.Scope());
      return EFI_SUCCESS;
    case PolicyStepKind::Code:
      return step.Code(run);
  }
  return EFI_SUCCESS;
}

}  // namespace

// Built anew for each row step, so rows see what earlier code steps put in the run. The full
// context capacity is passed; slots the domain does not list read as 0.
PolicyRowScope PolicyDomainRun::Scope() const {
  PolicyRowScope scope{Blocks, {}};
  for (UINTN v = 0; v < PolicyVariableCount; ++v) scope.Inputs.Variables[v] = Variables[v];
  scope.Inputs.Context = Context;
  scope.Inputs.ContextCount = PolicyContextCapacity;
  return scope;
}

EFI_STATUS RunPolicyDomain(const PolicyDomain& domain, uint8_t* storage, UINTN storageSize) {
  if (storageSize < PolicyDomainStorageSize(domain)) return EFI_BUFFER_TOO_SMALL;

  PolicyDomainRun run{};
  // Without a tested read this stays as set, so gated steps run and the result is success.
  run.TestedReadStatus = EFI_SUCCESS;
  EFI_STATUS status = FindDomainBlocks(domain, run);
  if (EFI_ERROR(status)) return status;

  if (domain.NeedsVariableService) {
    void* variables = nullptr;
    // Only the status matters here; the pointer is not used further.
    status = LocatePpi(&ReadOnlyVariable2PpiGuid, &variables);
    if (EFI_ERROR(status)) return status;
  }
  ReadDomainVariables(domain, run, storage);
  ReadDomainContext(domain, run);

  for (UINTN s = 0; s < domain.Steps.Count; ++s) {
    status = RunStep(domain.Steps[s], run);
    if (EFI_ERROR(status)) return status;
  }
  return domain.Result == PolicyDomainResult::TestedReadStatus ? run.TestedReadStatus : EFI_SUCCESS;
}
