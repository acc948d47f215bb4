<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Author: %1</source>
        <translation>Автор: %1</translation>
    </message>
    <message>
        <source>ICQ: %1</source>
        <translation>ICQ: %1</translation>
    </message>
    <message>
        <source>E-Mail: %1</source>
        <translation>E-Mail: %1</translation>
    </message>
    <message>
        <source>Journal folder:</source>
        <translation>Папка журнала:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Morvanta version %1</source>
        <translation>Morvanta версия %1</translation>
    </message>
    <message>
        <source>Morvanta developers</source>
        <translation>разработчики Morvanta</translation>
    </message>
</context>
<context>
    <name>CalendarPanel</name>
    <message>
        <source>Previous month</source>
        <translation>Предыдущий месяц</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Следующий месяц</translation>
    </message>
    <message>
        <source>Show the records of this month</source>
        <translation>Показать записи этого месяца</translation>
    </message>
    <message>
        <source>All dates</source>
        <translation>Все даты</translation>
    </message>
    <message>
        <source>Awareness</source>
        <translation>Осознание</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>С:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>По:</translation>
    </message>
    <message>
        <source>Awareness:</source>
        <translation>Осознание:</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Записей: %1</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Прочие</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(нет)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Morvanta — a journal of dreams.</source>
        <translation>Morvanta — дневник сновидений.</translation>
    </message>
    <message>
        <source>Open the journal in the folder FOLDER (which holds the Data folder and the list Perception.txt); a missing folder is made.</source>
        <translation>Открыть журнал в папке ПАПКА (в ней папка Data и список Perception.txt); папка создаётся, если её нет.</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>ПАПКА</translation>
    </message>
    <message>
        <source>Unexpected argument “%1”; the journal&apos;s folder is given as --data FOLDER.</source>
        <translation>Лишний аргумент «%1»; папка журнала задаётся так: --data ПАПКА.</translation>
    </message>
    <message>
        <source>--data needs a folder.</source>
        <translation>После --data нужна папка.</translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>Sync conflict</source>
        <translation>Конфликт синхронизации</translation>
    </message>
    <message>
        <source>Keep this one</source>
        <translation>Оставить эту</translation>
    </message>
    <message>
        <source>Keep the other</source>
        <translation>Оставить другую</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Оставить обе</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The version you do not keep will be moved to the trash.</source>
        <translation>Версия, которую вы не оставите, будет перемещена в корзину.</translation>
    </message>
    <message>
        <source>This version</source>
        <translation>Эта версия</translation>
    </message>
    <message>
        <source>The other version (%1)</source>
        <translation>Другая версия (%1)</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Дата:</translation>
    </message>
    <message>
        <source>Awareness:</source>
        <translation>Осознание:</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Текст:</translation>
    </message>
</context>
<context>
    <name>ConflictMarks</name>
    <message>
        <source>A record&apos;s text without its properties file: the properties file has not come yet or is lost</source>
        <translation>Текст записи без файла свойств: файл свойств ещё не пришёл или потерян</translation>
    </message>
    <message>
        <source>Sync conflicts: %1</source>
        <translation>Конфликтов синхронизации: %1</translation>
    </message>
    <message>
        <source>Records with a sync conflict copy are marked in the list</source>
        <translation>Записи с копией конфликта синхронизации отмечены в списке</translation>
    </message>
</context>
<context>
    <name>ConflictResolution</name>
    <message>
        <source>Could not rename the file %1: %2</source>
        <translation>Не удалось переименовать файл %1: %2</translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>The date is not recognised. Expected: %1</source>
        <translation>Дата не распознана. Ожидается: %1</translation>
    </message>
    <message>
        <source>Could not read the date “%1”: expected a date such as %2</source>
        <translation>Не удалось прочитать дату «%1»: ожидается дата вида %2</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>Date: </source>
        <translation>Дата: </translation>
    </message>
    <message>
        <source>Awareness: </source>
        <translation>Осознание: </translation>
    </message>
    <message>
        <source>The record&apos;s text could not be read.</source>
        <translation>Текст записи не удалось прочитать.</translation>
    </message>
    <message>
        <source>The file cannot be saved in the records&apos; folder %1</source>
        <translation>Файл нельзя сохранить в папку записей %1</translation>
    </message>
    <message>
        <source>en</source>
        <comment>the exported page&apos;s language code</comment>
        <translation>ru</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Web page</source>
        <translation>Веб-страница</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Saving the records…</source>
        <translation>Сохранение записей…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>the system gave no reason</source>
        <translation>система не сообщила причину</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>на диске нет места</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>исчерпана квота на диске</translation>
    </message>
    <message>
        <source>access is denied</source>
        <translation>нет доступа</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>диск доступен только для чтения</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>папки нет</translation>
    </message>
    <message>
        <source>a file stands where the folder should be</source>
        <translation>на месте папки — файл</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>слишком длинное имя</translation>
    </message>
    <message>
        <source>a folder stands where the file should be</source>
        <translation>на месте файла — папка</translation>
    </message>
    <message>
        <source>the disk could not be read or written</source>
        <translation>ошибка чтения или записи диска</translation>
    </message>
    <message>
        <source>the file is larger than the system allows</source>
        <translation>файл больше, чем позволяет система</translation>
    </message>
    <message>
        <source>Could not save the record&apos;s text</source>
        <translation>Не удалось сохранить текст записи</translation>
    </message>
    <message>
        <source>Could not save the text of “%1”</source>
        <translation>Не удалось сохранить текст записи «%1»</translation>
    </message>
    <message>
        <source>Could not save the record&apos;s properties</source>
        <translation>Не удалось сохранить свойства записи</translation>
    </message>
    <message>
        <source>Could not save the properties of “%1”</source>
        <translation>Не удалось сохранить свойства записи «%1»</translation>
    </message>
    <message>
        <source>Could not open the record&apos;s text</source>
        <translation>Не удалось открыть текст записи</translation>
    </message>
    <message>
        <source>Could not save the file %1</source>
        <translation>Не удалось сохранить файл %1</translation>
    </message>
    <message>
        <source>it is not an ordinary file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>Could not delete the file %1</source>
        <translation>Не удалось удалить файл %1</translation>
    </message>
    <message>
        <source>Could not create the folder %1</source>
        <translation>Не удалось создать папку %1</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>New record of %1</source>
        <translation>Новая запись от %1</translation>
    </message>
    <message>
        <source>The text was not read: the file is larger than 16 MB</source>
        <translation>Текст не прочитан: файл больше 16 МБ</translation>
    </message>
    <message>
        <source>The text was not read: it is not a file</source>
        <translation>Текст не прочитан: это не файл</translation>
    </message>
    <message>
        <source>The text was not read: no access</source>
        <translation>Текст не прочитан: нет доступа</translation>
    </message>
</context>
<context>
    <name>JournalMenu</name>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Show the journal&apos;s statistics</source>
        <translation>Показать статистику журнала</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Экспорт…</translation>
    </message>
    <message>
        <source>Save the listed records to one file</source>
        <translation>Сохранить записи списка в один файл</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>Print the current record</source>
        <translation>Напечатать текущую запись</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>The journal is already open in another Morvanta window.</source>
        <translation>Журнал уже открыт в другом окне Morvanta.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Record text</source>
        <translation>Текст записи</translation>
    </message>
    <message>
        <source>Records and record text</source>
        <translation>Записи и текст записи</translation>
    </message>
    <message>
        <source>Border between the records and the text</source>
        <translation>Граница между записями и текстом</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add a new record</source>
        <translation>Добавить новую запись</translation>
    </message>
    <message>
        <source>Edit/Save</source>
        <translation>Править/Сохранить</translation>
    </message>
    <message>
        <source>Switch between viewing and editing</source>
        <translation>Переключить режим просмотр/редактирование</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Open the window of the record&apos;s properties</source>
        <translation>Вызвать окно изменения свойств записи</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Copy the record&apos;s text to the clipboard</source>
        <translation>Скопировать текст записи в буфер обмена</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete the current record</source>
        <translation>Удалить активную запись</translation>
    </message>
    <message>
        <source>Hide!</source>
        <translation>Шухер!</translation>
    </message>
    <message>
        <source>Hide from prying eyes</source>
        <translation>Свернуться от посторонних глаз</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Exit the program</source>
        <translation>Выйти из программы</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Show the program&apos;s version and developer</source>
        <translation>Показать информацию о версии программы и разработчике</translation>
    </message>
    <message>
        <source>By title</source>
        <translation>По названию</translation>
    </message>
    <message>
        <source>Order the records by title</source>
        <translation>Упорядочить список записей по названию</translation>
    </message>
    <message>
        <source>By awareness</source>
        <translation>По осознанности</translation>
    </message>
    <message>
        <source>Order the records by awareness</source>
        <translation>Упорядочить список записей по осознанности</translation>
    </message>
    <message>
        <source>By date</source>
        <translation>По дате</translation>
    </message>
    <message>
        <source>Order the records by date</source>
        <translation>Упорядочить список записей по дате</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Упорядочить</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Number of records in the journal</source>
        <translation>Число записей в журнале</translation>
    </message>
    <message>
        <source>Number of characters in the record&apos;s text</source>
        <translation>Число символов в тексте записи</translation>
    </message>
    <message>
        <source>Window size</source>
        <translation>Размер окна</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>Save before exiting?</source>
        <translation>Сохранить перед выходом?</translation>
    </message>
    <message>
        <source>Recovered record</source>
        <translation>Восстановленная запись</translation>
    </message>
    <message>
        <source>Deleting a record</source>
        <translation>Удаление записи</translation>
    </message>
    <message>
        <source>Resolve conflict…</source>
        <translation>Разрешить конфликт…</translation>
    </message>
    <message>
        <source>Compare the two versions of a record after a sync conflict</source>
        <translation>Сравнить две версии записи после конфликта синхронизации</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Отменить удаление</translation>
    </message>
    <message>
        <source>Bring back the last record deleted</source>
        <translation>Вернуть последнюю удалённую запись</translation>
    </message>
    <message>
        <source>To edit the text, press F2</source>
        <translation>Чтобы править текст, нажмите F2</translation>
    </message>
    <message>
        <source>Press F1 to write down your first dream</source>
        <translation>Нажмите F1, чтобы записать первый сон</translation>
    </message>
    <message>
        <source>Delete the record “%1” of %2?</source>
        <translation>Удалить запись «%1» от %2?</translation>
    </message>
    <message>
        <source>Delete the record “%1” of %2 for good? This journal&apos;s folder has no trash: the record cannot be brought back.</source>
        <translation>Удалить запись «%1» от %2 навсегда? В папке этого журнала нет корзины: запись нельзя будет вернуть.</translation>
    </message>
    <message>
        <source>%1. Delete the record “%2” for good?</source>
        <translation>%1. Удалить запись «%2» навсегда?</translation>
    </message>
</context>
<context>
    <name>PaneMode</name>
    <message>
        <source>Editing: F2 saves the text</source>
        <translation>Правка: F2 сохраняет текст</translation>
    </message>
    <message>
        <source>Viewing: F2 starts editing</source>
        <translation>Просмотр: F2 начинает правку</translation>
    </message>
</context>
<context>
    <name>PaneSpelling</name>
    <message>
        <source>Check spelling</source>
        <translation>Проверять орфографию</translation>
    </message>
    <message>
        <source>Underline misspelt words while editing a text</source>
        <translation>Подчёркивать слова с ошибками при правке текста</translation>
    </message>
    <message>
        <source>No spelling dictionaries were found. Install the packages hunspell-ru and hunspell-en-us or put dictionary files (.aff and .dic) in a folder named dictionaries next to the program.</source>
        <translation>Словари для проверки орфографии не найдены. Установите пакеты hunspell-ru и hunspell-en-us или положите файлы словаря (.aff и .dic) в папку dictionaries рядом с программой.</translation>
    </message>
    <message>
        <source>No spelling dictionaries were found. Put Hunspell dictionary files (.aff and .dic) in a folder named dictionaries next to the program.</source>
        <translation>Словари для проверки орфографии не найдены. Положите файлы словаря Hunspell (.aff и .dic) в папку dictionaries рядом с программой.</translation>
    </message>
    <message>
        <source>No suggestions</source>
        <translation>Нет вариантов замены</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Добавить в словарь</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Пропустить</translation>
    </message>
</context>
<context>
    <name>PrintCommand</name>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
</context>
<context>
    <name>PropertiesDialog</name>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Дата:</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>Awareness (keys 1,2,3,...):</source>
        <translation>Осознание (клавиши 1,2,3,...):</translation>
    </message>
    <message>
        <source>Change the list of options:</source>
        <translation>Изменить список вариантов:</translation>
    </message>
    <message>
        <source>Open the list of options in a text editor</source>
        <translation>Открыть список вариантов в текстовом редакторе</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The list is missing or empty!</source>
        <translation>Список не найден или пуст!</translation>
    </message>
    <message>
        <source>Choose the date from a calendar (Alt+Down)</source>
        <translation>Выбрать дату в календаре (Alt+Вниз)</translation>
    </message>
    <message>
        <source>Choose the date from a calendar</source>
        <translation>Выбрать дату в календаре</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Время:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Click Perception.txt below to create it.</source>
        <translation>Щёлкните Perception.txt внизу, чтобы создать его.</translation>
    </message>
</context>
<context>
    <name>RecordDocument</name>
    <message>
        <source>Date: </source>
        <translation>Дата: </translation>
    </message>
    <message>
        <source>Awareness: </source>
        <translation>Осознание: </translation>
    </message>
</context>
<context>
    <name>RecordEditor</name>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>Another program changed this record&apos;s text after the editing began. Save over it?</source>
        <translation>Текст этой записи изменён другой программой после начала правки. Сохранить поверх?</translation>
    </message>
    <message>
        <source>Another program deleted the record. Save the text as a new record?</source>
        <translation>Запись удалена другой программой. Сохранить текст как новую запись?</translation>
    </message>
    <message>
        <source>Another program deleted the record.</source>
        <translation>Запись удалена другой программой.</translation>
    </message>
    <message>
        <source>Another program changed this record&apos;s properties after the properties window opened. Save over them?</source>
        <translation>Свойства этой записи изменены другой программой после открытия окна свойств. Сохранить поверх?</translation>
    </message>
    <message>
        <source>Another program deleted the record. The properties were not saved.</source>
        <translation>Запись удалена другой программой. Свойства не сохранены.</translation>
    </message>
    <message>
        <source>No program could open the list of options. It is the file %1</source>
        <translation>Не нашлось программы, чтобы открыть список вариантов. Это файл %1</translation>
    </message>
</context>
<context>
    <name>RecordFilters</name>
    <message>
        <source>Calendar</source>
        <translation>Календарь</translation>
    </message>
    <message>
        <source>Show or hide the calendar and the filters by date and awareness</source>
        <translation>Показать или скрыть календарь и отбор по дате и осознанию</translation>
    </message>
    <message>
        <source>On this day</source>
        <translation>В этот день</translation>
    </message>
    <message>
        <source>The records dated on today&apos;s day and month in earlier years</source>
        <translation>Записи, датированные сегодняшним числом и месяцем прошлых лет</translation>
    </message>
    <message>
        <source>Records whose date cannot be read: click to show them too</source>
        <translation>Записи, дату которых не удалось прочитать: щёлкните, чтобы показать и их</translation>
    </message>
    <message>
        <source>and %1 without a date</source>
        <translation>и %1 без даты</translation>
    </message>
    <message>
        <source>Click to clear this filter</source>
        <translation>Щёлкните, чтобы снять этот отбор</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>Дата: %1</translation>
    </message>
    <message>
        <source>Month: %1 %2</source>
        <translation>Месяц: %1 %2</translation>
    </message>
    <message>
        <source>Dates: %1 – %2</source>
        <translation>Даты: %1 – %2</translation>
    </message>
    <message>
        <source>Awareness: %1</source>
        <translation>Осознание: %1</translation>
    </message>
</context>
<context>
    <name>RecordListView</name>
    <message>
        <source>Records</source>
        <translation>Записи</translation>
    </message>
</context>
<context>
    <name>RecordModel</name>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Awareness</source>
        <translation>Осознание</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
</context>
<context>
    <name>RecordSearch</name>
    <message>
        <source>Search: words of the title or the text</source>
        <translation>Поиск: слова из названия или текста</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Find records by words of their title and text</source>
        <translation>Найти записи по словам из названия и текста</translation>
    </message>
    <message>
        <source>Searching… %1 %</source>
        <translation>Поиск… %1 %</translation>
    </message>
    <message>
        <source>Found: %1 of %2</source>
        <translation>Найдено: %1 из %2</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Всего записей: %1</translation>
    </message>
</context>
<context>
    <name>RecordText</name>
    <message>
        <source>The text is too large: a record holds at most 16 MB</source>
        <translation>Текст слишком велик: в записи можно сохранить не больше 16 МБ</translation>
    </message>
</context>
<context>
    <name>StatisticsCommand</name>
    <message>
        <source>Save as PNG</source>
        <translation>Сохранить как PNG</translation>
    </message>
    <message>
        <source>PNG image</source>
        <translation>Изображение PNG</translation>
    </message>
    <message>
        <source>Statistics.png</source>
        <translation>Статистика.png</translation>
    </message>
</context>
<context>
    <name>StatisticsDialog</name>
    <message>
        <source>Other</source>
        <translation>Прочие</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Awareness</source>
        <translation>Осознание</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Записей</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Доля</translation>
    </message>
    <message>
        <source>Save as PNG…</source>
        <translation>Сохранить как PNG…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Records in all:</source>
        <translation>Всего записей:</translation>
    </message>
    <message>
        <source>With an unreadable date:</source>
        <translation>С нечитаемой датой:</translation>
    </message>
    <message>
        <source>First date:</source>
        <translation>Первая дата:</translation>
    </message>
    <message>
        <source>Last date:</source>
        <translation>Последняя дата:</translation>
    </message>
    <message>
        <source>In the last 30 days:</source>
        <translation>За последние 30 дней:</translation>
    </message>
    <message>
        <source>Longest run of days:</source>
        <translation>Самая длинная серия дней:</translation>
    </message>
    <message>
        <source>Current run of days:</source>
        <translation>Текущая серия дней:</translation>
    </message>
    <message>
        <source>No records with a readable date</source>
        <translation>Нет записей с читаемой датой</translation>
    </message>
    <message>
        <source>Records a month</source>
        <translation>Записей в месяц</translation>
    </message>
    <message>
        <source>Records a year</source>
        <translation>Записей в год</translation>
    </message>
    <message>
        <source>Records per %1 years</source>
        <translation>Записей за %1 лет</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(пусто)</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source> Characters in the text: %1</source>
        <translation> Символов в тексте: %1</translation>
    </message>
</context>
<context>
    <name>SyncConflicts</name>
    <message>
        <source>, device </source>
        <translation>, устройство </translation>
    </message>
    <message>
        <source>Text without a properties file</source>
        <translation>Текст без файла свойств</translation>
    </message>
    <message>
        <source>Sync conflict copy</source>
        <translation>Копия конфликта синхронизации</translation>
    </message>
    <message>
        <source>Sync conflict copy: </source>
        <translation>Копия конфликта синхронизации: </translation>
    </message>
    <message>
        <source>Sync conflict copy, the original record is gone: </source>
        <translation>Копия конфликта синхронизации, исходной записи нет: </translation>
    </message>
    <message>
        <source>Sync conflict: </source>
        <translation>Конфликт синхронизации: </translation>
    </message>
</context>
<context>
    <name>TextEdit</name>
    <message>
        <source>This text cannot be edited: it holds both NUL bytes and the sign ␀ that shows them, and a save could not tell them apart</source>
        <translation>Этот текст нельзя править: в нём есть и нулевые байты, и знак ␀, которым они показаны, и при сохранении их было бы не различить</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>Could not move the file %1 to the trash: %2</source>
        <translation>Не удалось переместить в корзину файл %1: %2</translation>
    </message>
    <message>
        <source>Could not bring the file %1 back from the trash: %2</source>
        <translation>Не удалось вернуть из корзины файл %1: %2</translation>
    </message>
</context>
<context>
    <name>WindowDrafts</name>
    <message>
        <source>Draft not saved</source>
        <translation>Черновик не сохранён</translation>
    </message>
    <message>
        <source>Recovery</source>
        <translation>Восстановление</translation>
    </message>
    <message>
        <source>An unsaved text of a deleted record was found. Recover it as a new record?</source>
        <translation>Найден несохранённый текст удалённой записи. Восстановить как новую запись?</translation>
    </message>
    <message>
        <source>An unsaved text of the record “%1” of %2 was found. Recover it?</source>
        <translation>Найден несохранённый текст записи «%1» от %2. Восстановить?</translation>
    </message>
</context>
</TS>
