#pragma once
// Numbers in the system's texts always use the C conventions ('.' as the decimal point), in
// whatever locale the user runs. Qt sets the process locale from the environment when the
// application object is created; call UseCNumericLocale() right after that.
namespace platform {
void UseCNumericLocale();
}
