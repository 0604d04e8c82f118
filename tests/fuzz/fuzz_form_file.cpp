// The form-file reader: text parsed, then read into a form through the standard classes,
// which sets every control's geometry; the form is then shown once.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/FormFile.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "tests/fuzz/FuzzInput.h"

#include <QApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_USE_PHYSICAL_DPI");
    new QApplication(*argc, *argv); // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vcl::TFormObject tree;
    try {
        tree = vcl::ParseFormData(zelfuzz::Bytes(data, size));
    } catch (const rtl::EReadError &) {
        return 0;
    }
    auto *form = new vcl::TForm();
    try {
        vcl::ReadForm(form, tree);
        form->Realign();
        form->Show();
        QCoreApplication::processEvents();
    } catch (const rtl::Exception &) {
    }
    delete form;
    vcl::ResetForms();
    return 0;
}
