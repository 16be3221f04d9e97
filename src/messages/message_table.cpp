/*
 * Holds the program's fixed texts in English and Russian and hands them out by number. A lookup
 * goes through message_text, which picks the language, to message_text_in, which picks the string:
 * English comes straight from the constant array, Russian from converted copies that are filled at
 * the first Russian lookup. Number 1 is different: its text is set at run time by
 * set_scratch_message and read back through the same lookup. Texts with printf conversions are
 * returned as they stand, and filling them in is left to the caller. language_text applies the
 * same language choice to a pair of strings that has no number.
 */
#include "messages/message_table.h"

#include <string>

#include "platform/codepage866.h"

namespace {

// One message in both languages. The English bytes reach the caller as they are, while the Russian
// ones pass through utf8_to_cp866 first, so a special character in an English text has to be
// written here as its code page 866 byte.
struct MessageEntry {
    // Repeats the row's index in the array. Lookups go by index and do not read it;
    // entries_in_order compares the two to catch a row that was left out, doubled or moved.
    int16_t number;
    const char* english;  // code page 866 (plain ASCII, and 18h 19h in entry 20)
    const char* russian;  // UTF-8 here, turned into code page 866 at first use
};

// Padded texts line up columns on the screens, so a Russian text keeps the width of the
// English one wherever a screen depends on it (menu items are 22 wide in Russian). The
// printf formats keep their conversions in the same order in both languages.
constexpr MessageEntry message_entries[message_count] = {
    {0, "", ""},
    {1, "", ""},  // scratch: the current question of ask_user
    {2, "DRAVINOX ", "DRAVINOX "},
    {3, " V1.21 ", " V1.21 "},
    {4, "No configuration file", "Нет файла конфигурации"},
    {5, "Invalid option", "Неверный ключ"},
    {6, "Bad configuration file", "Неверный файл конфигурации"},
    {7, "Edit Pen Table    ", "Настройка инструментов"},
    {8, "Configure DRAVINOX", "Конфигурация DRAVINOX "},
    {9, "Run DRAVINOX      ", "Запуск DRAVINOX       "},
    {10, "View graphics     ", "Просмотр графики      "},
    {11, "View DRAVINOX.ERR ", "Просмотр DRAVINOX.ERR "},
    {12, "Exit DRAVINOX     ", "Выход в ДОС           "},
    {13, "View Report File  ", "Просмотр протокола    "},
    {14, "DRAVINOX V1.21: Pen plotter file converter",
     "DRAVINOX V1.21: Препроцессор графопостроителей"},
    {15, "(C) DRAVINOX developers. Converts and plots pen-plotter files.",
     "(C) Разработчики DRAVINOX. Преобразует и выводит файлы плоттеров."},
    {16,
     "Usage:\n"
     "DRAVINOX [inpfile] [outfile] [-options] [-C config_file] [-P pen_table]\n"
     "\n"
     " Options:\n"
     "   -H              : display this message\n"
     "   -R              : skip main menu\n"
     "   -S <scale>      : scale factor\n"
     "   -O <N/R/D>      : plot orientation\n"
     "   -I              : plot mirror\n"
     "   -V              : view plot image\n"
     "   -G              : preview the plot as NAME.SVG\n"
     "   -W <A/C/P> <X0 Y0 X1 Y1>: plot window\n",
     "Вызов:\n"
     "DRAVINOX [вх_файл] [вых_файл] [-ключи] [-C конфигурация] [-P инструменты]\n"
     "\n"
     " Ключи:\n"
     "   -H              : показать эту справку\n"
     "   -R              : без главного меню\n"
     "   -S <масштаб>    : масштаб\n"
     "   -O <N/R/D>      : ориентация чертежа\n"
     "   -I              : зеркальное изображение\n"
     "   -V              : просмотр изображения\n"
     "   -G              : просмотр вывода в файле ИМЯ.SVG\n"
     "   -W <A/C/P> <X0 Y0 X1 Y1>: окно вывода\n"},
    {17, "Press: ", "Нажмите: "},
    {18, "; Press: ", "; нажмите: "},
    {19, " [Space]", " [ПРОБЕЛ]"},
    {20, "[\x18\x19,PgUp,PgDn,Home,End]", "[\x18\x19,PgUp,PgDn,Home,End]"},
    {21, " to move;", " - перемещение;"},
    {22, "Options:", "Режимы работы:"},
    {23, " for next option;", " - следующее значение;"},
    {24, " [RETURN]", " [ВВОД]"},
    {25, " to accept", " - выбор"},
    {26, " to accept", " - принять"},
    {27, "No pen table file", "Нет файла таблицы инструментов"},
    {28, "Bad pen table file", "Неверный файл таблицы инструментов"},
    {29, "Configuration", "Конфигурация"},
    {30, "Pen Table", "Настройка инструментов"},
    {31, "Default configuration .... ", "Файл конфигурации ........ "},
    {32, "Language", "Язык"},
    {33, "Output port", "Порт вывода"},
    {34, "Output device", "Устройство вывода"},
    {35, "Input file type ................ ", "Тип входного файла ............. "},
    {36, "Output file type ............... ", "Тип выходного файла ............ "},
    {37, "Separate file for each pen", "Отдельный файл для каждого пера"},
    {38, "Coordinates ................... ", "Координаты .................... "},
    {39, "Set 8th bit to", "Устанавливать 8-й бит"},
    {40, "Perform optimization", "Выполнять оптимизацию"},
    {41, "Output record length (byte)...........................",
     "Длина выходной записи (байт).........................."},
    {42, "Port parameters: Rate=", "Порт: скорость обмена="},
    {43, ", Parity=", ",  Четн.="},
    {44, ", Stop=", ", Стоп="},
    {45, ",  Length=", ", Разряды="},
    {46, "Perform text vectorizing", "Выполнять векторизацию текста"},
    {47, "Paper Size Setting", "Система форматов бумаги"},
    {48, "Default paper size", "Формат бумаги по умолчанию"},
    {49, "Enter configuration filename : ", "Имя файла конфигурации       : "},
    {50, "Enter Pen Table filename : ", "Файл таблицы инструментов : "},
    {51, "Default Pen Table file ............ ", "Файл таблицы инструментов ......... "},
    {52, "Enter the ", "Введите "},
    {53, " for next language;", " - следующий язык;"},
    {54, " for next port;", " - следующий порт;"},
    {55, " for next device;", " - следующее устройство;"},
    {56, " for next plotter;", " - следующий плоттер;"},
    {57, " for next size", " - следующий формат"},
    {58, "Russian", "Русский"},
    {59, "English", "Английский"},
    {60, "YES", "ДА"},
    {61, "NO", "НЕТ"},
    {62, "COM1", "COM1"},
    {63, "COM2", "COM2"},
    {64, "LPT1", "LPT1"},
    {65, "LPT2", "LPT2"},
    {66, "LPT3", "LPT3"},
    {67, "PRN", "PRN"},
    {68, "Plotter", "Графопостроитель"},
    {69, "Server", "Сервер"},
    {70, "Disk", "Диск"},
    {71, "     Absolute", "   Абсолютные"},
    {72, "  Incremental", "Относительные"},
    {73, "Metric", "Метр. "},
    {74, "US    ", "Дюйм. "},
    {75, "US", "Дюйм."},
    {76, "HPunit    ", "Ед. HP    "},
    {77, "Full step ", "Полный шаг"},
    {78, "Half step ", "Полшага   "},
    {79, "Step 0.1mm", "Шаг 0.1 мм"},
    {80, " 0", " 0"},
    {81, "Odd", "Нечет"},
    {82, "Even", "Чет"},
    {83, "Normal", "Обычная"},
    {84, "Rotate", "Поворот"},
    {85, "Save this configuration? ", "Сохранить конфигурацию? "},
    {86, "Saving configuration file...", "Запись файла конфигурации..."},
    {87, "Save this Pen Table? ", "Сохранить таблицу инструментов? "},
    {88, "Saving Pen Table file... ", "Запись файла таблицы инструментов... "},
    {89, "Yes", "Да "},
    {90, "No ", "Нет"},
    {91, "Bad Pen number (allowed", "Неверный номер пера (допустимо"},
    {92, "pen number", "номер пера"},
    {93, " [ESC]", " [ESC]"},
    {94, " for cancel", " - отмена"},
    {95, "Input filename  : ", "Входной файл    : "},
    {96, "Scale factor: ", "Масштаб: "},
    {97, "scale factor", "масштаб"},
    {98, "input filename", "имя входного файла"},
    {99, "**** ERROR   : ", "**** ОШИБКА  : "},
    {100, "**** WARNING : ", "**** ПРЕДУПР : "},
    {101, "Continue? ", "Продолжить? "},
    {102, "Press any key...", "Нажмите любую клавишу..."},
    {103, "Reading", "Чтение"},
    {104, "Creating", "Создание"},
    {105, "Unsupported comand", "Неподдерживаемая команда"},
    {106, "Writing data...", "Запись данных..."},
    {107, "User break!", "Прервано пользователем!"},
    {108, "Program", "Программа"},
    {109, "Date", "Дата"},
    {110, "Time", "Время"},
    {111, "File In", "Вх. файл"},
    {112, "File Out", "Вых. файл"},
    {113, "Input format    :", "Входной формат  :"},
    {114, "Pen number", "Номер пера"},
    {115, "Pen pair not defined in Pen Table", "Пара перьев не задана в таблице инструментов"},
    {116, "END_OF_JOB command not found", "Не найдена команда END_OF_JOB"},
    {117, "XX there 'XX' - pen N", "XX, где 'XX' - перо N"},
    {118, "Optimization...", "Оптимизация..."},
    {119, "Total improvement", "Общее улучшение"},
    {120, "Wait please ...\n", "Немного терпения ...\n"},
    {121, "TAB = change units", "TAB = смена единиц"},
    {122, "Number must be less then ", "Число должно быть меньше "},
    {123, "pen size", "толщину пера"},
    {124, "pen speed", "скорость пера"},
    {125, "pen acseleration", "ускорение пера"},
    {126, "pen force", "усилие пера"},
    {127, " for next type;", " - следующий тип;"},
    // Pen table headings: two rows over the cells of each column.
    {128, "Pen", "Перо"},
    {129, "No.", "вх."},
    {130, " Pen      Pen", " Перо     Толщ."},
    {131, " No.      size", " вых.     пера"},
    {132, "Pen", "Перо"},
    {133, "velocity", "скорость"},
    {134, "Pen", "Перо"},
    {135, "acsel.", "ускор."},
    {136, " Pen", " Перо"},
    {137, " force", " усилие"},
    {138, "Bad number (allowed", "Неверное число (допустимо"},
    {139, "MM  ", "ММ  "},
    {140, "INCH", "ДЮЙМ"},
    {141, "Not found", "Не найден"},
    {142, "Creating new table", "Создается новая таблица"},
    {143, "No memory", "Нет памяти"},
    {144, "%s  %s  Separate_files=%s", "%s  %s  Отдельные_файлы=%s"},
    {145, "Creating SCH file ...", "Создание файла SCH ..."},
    {146, "outside SCH_file limits", "вне границ SCH_файла"},
    {147, "Can't extract", "Невозможно извлечь"},
    {148, " Error during execution. Check DRAVINOX.ERR",
     " Ошибка при выполнении. Смотрите DRAVINOX.ERR"},
    {149, "Not defined ", "Не задано "},
    {150, "for pen", "для пера"},
    // Plot format names: 8 wide, they share the columns of the format choice fields.
    {151, "HP 74xx ", "HP 74xx "},
    {152, "HP 75xx ", "HP 75xx "},
    {153, "AP-7252A", "AP-7252A"},
    {154, "AP-7251 ", "AP-7251 "},
    {155, "CIL-5000", "CIL-5000"},
    {156, "DMP-51  ", "DMP-51  "},
    {157, "record length", "длину записи"},
    {158, "A4", "A4"},
    {159, "A ", "A "},
    {160, "A3", "A3"},
    {161, "B ", "B "},
    {162, "A2", "A2"},
    {163, "C ", "C "},
    {164, "A1", "A1"},
    {165, "D ", "D "},
    {166, "A0", "A0"},
    {167, "E ", "E "},
    {168, "HPGL syntax error", "Синтаксическая ошибка HPGL"},
    {169, "%u duplicate \"Pen Up\" commands detected",
     "Обнаружено повторных команд \"Поднять перо\": %u"},
    {170, "%u duplicate \"Pen Down\" commands detected",
     "Обнаружено повторных команд \"Опустить перо\": %u"},
    {171, "Write error. Disk full?", "Ошибка записи. Диск заполнен?"},
    {172, "Read error", "Ошибка чтения"},
    {173, "objects", "объектов"},
    {174, "Begin for tool", "Начать вывод инструмента"},
    {175, "P-CAD SCH_file", "P-CAD SCH_файл"},
    {176, "Too long string", "Слишком длинная строка"},
    {177, "P1,P2 point not defined", "Не заданы точки P1,P2"},
    {178, "Invalid parameter(s)", "Неверные параметры"},
    {179, "Pen not installed", "Перо не установлено"},
    {180, "As_in_the_input_file", "Как_во_входном_файле"},
    {181, "Centered", "По_центру"},
    {182, "As_pointed_below", "Как_указано_ниже"},
    {183, "Normal", "Обычная"},
    {184, "Rotate", "Поворот"},
    {185, "Normal", "Обычное"},
    {186, "Mirror", "Зеркальное"},
    {187, "Plot window:  ", "Окно вывода:  "},
    {188, "Plot orientation:  ", "Ориентация:  "},
    {189, "Plot image (Normal/Mirror): ", "Изображение (Обычное/Зеркальное): "},
    {190, " minimum x coordinate", " минимальную координату x"},
    {191, " minimum y coordinate", " минимальную координату y"},
    {192, " maximum x coordinate", " максимальную координату x"},
    {193, " maximum y coordinate", " максимальную координату y"},
    {194, "Paper size: ", "Формат бумаги: "},
    {195, "Output window intersects hardclip limits. Plot will be centered.",
     "Окно вывода выходит за границы поля вывода. Чертеж будет по центру."},
    {196, "Available scale factors", "Допустимые масштабы"},
    {197, "Orientation changed to support defined scale factor",
     "Ориентация изменена для заданного масштаба"},
    {198, "Fast", "Быстрая"},
    {199, "Slow", "Медленная"},
    {200, "Tool N", "Инструмент N"},
    {201, "number of elements", "число элементов"},
    {202, "Opt", "Опт"},
    {203, "Merged", "Объединено"},
    {204, "lines", "линий"},
    {205, "segments", "отрезков"},
    // Port parameter values: 5 wide where they share a column.
    {206, "1", "1"},
    {207, "2", "2"},
    {208, "7", "7"},
    {209, "8", "8"},
    {210, "  Odd", "Нечет"},
    {211, " Even", "  Чет"},
    {212, "   No", "  Нет"},
    {213, "1200", "1200"},
    {214, "2400", "2400"},
    {215, "4800", "4800"},
    {216, "9600", "9600"},
    {217, "Plotter not ready", "Графопостроитель не готов"},
    {218, "TERM not recived from port", "Не получен TERM от порта"},
    {219, "Port error", "Ошибка порта"},
    {220, "[.", "[."},
    {221, "default filename ext.", "расширение файла по умолчанию"},
    {222, "Invalid filename extension", "Неверное расширение имени файла"},
    {223, "Block size exeeds", "Превышен размер блока"},
    {224, "No graphics element", "Нет графических элементов"},
    {225, "Tool %i will be bypassed", "Инструмент %i будет пропущен"},
    {226, "%li elements bypassed", "Пропущено элементов: %li"},
    {227, "Existing file(s) will be replaced", "Существующие файлы будут заменены"},
    {228, "Change Tool Table? ", "Изменить таблицу инструментов? "},
    {229, "Output filename : ", "Выходной файл   : "},
    {230, "output filename", "имя выходного файла"},
    {231, "Input tool N %i", "Входной инструмент N %i"},
    {232, "", ""},
    {233, "Bps", "Прп"},
    {234, "View file saved in PDIF format as %s", "Файл просмотра сохранен в формате PDIF как %s"},
    {235, "1024", "1024"},
    {236, "2048", "2048"},
    {237, "4096", "4096"},
    {238, "PDIFIN.EXE or PDIFIN1.EXE not found", "Не найден PDIFIN.EXE или PDIFIN1.EXE"},
    {239, "Syntax error", "Синтаксическая ошибка"},
    // The plot's figures and its SVG preview.
    {240, "%s%2i: %li elements, %.3f m drawn, %.3f m pen-up travel, %s at %.1f%s cm/s",
     "%s%2i: элементов %li, рисование %.3f м, холостой ход %.3f м, %s при %.1f%s см/с"},
    {241, "Total: %li elements, %.3f m drawn, %.3f m pen-up travel, estimated plot time %s",
     "Всего: элементов %li, рисование %.3f м, холостой ход %.3f м, расчетное время %s"},
    {242, "Pen-up travel at %.1f cm/s", "Холостой ход при %.1f см/с"},
    {243, "Pen-up travel", "Холостой ход"},
    {244, "Sheet", "Лист"},
    {245, "Pen %i", "Перо %i"},
    {246, "Preview of %s", "Просмотр %s"},
    {247, "View file saved as %s", "Файл просмотра сохранен как %s"},
    {248, "Figures", "Итоги"},
    {249, "* No speed in the Pen Table: taken as %.1f cm/s",
     "* Скорость не задана в таблице: принята %.1f см/с"},
    // 250 to 256 hold no text.
    {250, "", ""}, {251, "", ""}, {252, "", ""}, {253, "", ""}, {254, "", ""},
    {255, "", ""}, {256, "", ""},
    {257, "%s, %lu more passed over", "%s, ещё %lu пропущено"},
    {258, "Scale and orientation unused: plot window As_in_the_input_file",
     "Масштаб и ориентация не действуют: окно Как_во_входном_файле"},
    {259, "Not an output format", "Не является форматом вывода"},
};

// Checks that each row sits at the index its number names, which message_text_in relies on when it
// uses a message id as the index. If row 5 were deleted, index 5 would hold number 6 and the
// result would be false.
constexpr bool entries_in_order() {
    // A row missing at the end is caught too: the array has message_count places whatever the list
    // holds, and a place without an initialiser gets number 0, which differs from its index. Rows
    // beyond message_count do not compile at all.
    for (int i = 0; i < message_count; ++i)
        if (message_entries[i].number != i) return false;
    return true;
}
// Stops the build when a row is out of place, so lookups need no check of the number at run time.
// A new message takes a row at the end and a larger message_count together. The range in the text
// is plain wording and does not follow the count.
static_assert(entries_in_order(), "message entries must be numbered 0 to 259 in order");

// The part of the messages that changes at run time: the converted Russian texts and the two
// scratch strings. The strings own their bytes, and message_text_in hands out pointers into them,
// so changing a string here affects whoever still holds such a pointer.
struct MessageTable {
    // Becomes true once, after the last conversion, and is not reset. From then on the converted
    // strings stay unchanged, which keeps the pointers already handed out good.
    bool russian_ready = false;
    // Indexed by message id. Place 1 is filled like the others, but no lookup reads it, because
    // message_text_in answers id 1 from the scratch strings.
    std::string russian[message_count];
    // Entry 1 points at the question being asked.
    std::string scratch_english;
    // Kept byte for byte as set_scratch_message received it. Unlike the table's Russian texts it
    // does not pass through utf8_to_cp866, so the caller has to supply code page 866 if it is to
    // match them.
    std::string scratch_russian;
};

// Built on first use, so that texts are ready even for callers from static initialisers.
MessageTable& message_table() {
    // A static inside a function is constructed when control first reaches it. At namespace scope
    // the strings would be constructed in an order that the language leaves open between source
    // files, and a lookup from another file's initialiser could reach them too early.
    static MessageTable table;
    return table;
}

// Converts the whole table at the first Russian request and returns at once on later ones. A run
// that asks for English texts alone does not pay for the conversion.
void prepare_russian(MessageTable& table) {
    if (table.russian_ready) return;
    // The conversion also makes the padding come out right. In UTF-8 a Cyrillic letter takes two
    // bytes, in code page 866 one: the Russian text of entry 89 is 5 bytes in the source and 3
    // after conversion, as wide as "Yes". Code that counts bytes as columns therefore needs the
    // converted text.
    for (int i = 0; i < message_count; ++i)
        table.russian[i] = utf8_to_cp866(message_entries[i].russian);
    // Set last: if a conversion throws, for instance for lack of memory, the flag is still false
    // and the next call runs the loop again from entry 0.
    table.russian_ready = true;
}

}  // namespace

// A language other than language_russian gives English. The caller does not own the result and
// must not free it. A pointer for an ordinary id survives later lookups and changes of language,
// but one for id 1 is good only until the next set_scratch_message, so a caller that needs it
// longer has to copy the text.
const char* message_text_in(int id, int language) {
    // An id out of range gives an empty text rather than null, so the result can be printed or
    // measured without a test. With 260 rows, both -1 and 260 end here. This has to come before
    // the id is used as an index.
    if (id < 0 || id >= message_count) return "";
    MessageTable& table = message_table();
    bool russian = language == language_russian;
    // Has to stand before the ordinary lookup, since row 1 of the constant array is empty and
    // would hide the question. It also means that asking for the scratch text does not start the
    // Russian conversion.
    if (id == 1) return (russian ? table.scratch_russian : table.scratch_english).c_str();
    if (!russian) return message_entries[id].english;
    // Needed before the string is taken: until the first conversion the Russian strings are empty,
    // and a pointer taken earlier would not survive their being filled.
    prepare_russian(table);
    return table.russian[id].c_str();
}

// Points at the language setting, which belongs to other code and must outlive its use here. It is
// read afresh at each lookup, so a change of the setting shows in the next text without any call
// to this module. While it is null, texts are English, which also covers lookups made before the
// setting exists.
const int16_t* text_language = nullptr;

// The usual way to a text: the same as message_text_in, with the language taken from the current
// setting. The rules on range and on the life of the pointer carry over.
const char* message_text(int id) {
    return message_text_in(id, text_language ? *text_language : int16_t{language_english});
}

// Replaces the text of message 1 in both languages. A null English text counts as empty, and a
// null Russian one takes over the English: with "Save?" and null, both languages show "Save?".
// Pointers obtained earlier for message 1 must not be used after this call.
void set_scratch_message(const char* english, const char* russian) {
    // Copies first: the caller may pass the scratch texts themselves.
    std::string new_english = english ? english : "";
    // Falls back on the copy and not on the argument, so that a null English text is already an
    // empty string here. With both arguments null, both texts end up empty.
    std::string new_russian = russian ? russian : new_english;
    MessageTable& table = message_table();
    // From here on the old scratch bytes may be gone. An argument that came from message_text(1)
    // is no longer read, as both copies are complete by now.
    table.scratch_english = std::move(new_english);
    table.scratch_russian = std::move(new_russian);
}

// For texts that have no row in the table. The result is a string of the caller's own, so it has
// no tie to the table or to later calls. The Russian argument is expected in UTF-8, unlike the one
// for set_scratch_message, and is converted again on each call.
std::string language_text(const char* english, const char* russian) {
    // The null test comes first, so an unset language means English here as it does in
    // message_text.
    bool in_russian = text_language && *text_language == language_russian;
    // Only the argument of the chosen language is read. The English one must not be null when it
    // is chosen, because std::string cannot be built from a null pointer.
    return in_russian ? utf8_to_cp866(russian) : std::string(english);
}
