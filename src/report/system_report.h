#pragma once
#include "bench/dialog_fields.h"
#include "cpu/system_info.h"
#include "encoder/encoder_lib.h"
#include "platform/system_facts.h"
#include "report/processor_report.h"

namespace ravelin {

// Everything the system report reads.
struct SystemReportSources {
    const CSystemInfo& sysInfo;
    const MeasuredFigures& figures;
    const ProcessorChecks& checks;
    const CEncoderLib& encoderLib;
    ISystemFacts& facts;
};

// Empties and rebuilds dialog.m_strReport, appends it to dialog.m_strLog and sets the dialog's
// system-information and unit fields. Leaves psycho-acoustics and loop mode alone.
void BuildSystemReport(const SystemReportSources& sources, CBenchDlgFields& dialog);

} // namespace ravelin
