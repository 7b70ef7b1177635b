<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ActionTextDialog</name>
    <message>
        <source>アクションテキスト</source>
        <translation>Action Text</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>使い方(&amp;U)</source>
        <translation>&amp;User Guide</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Stagewright</translation>
    </message>
    <message>
        <source>Qt について</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About Stagewright</translation>
    </message>
    <message>
        <source>%1
バージョン %2

.zmk ファイルを作るエディターです。

MIT ライセンスのフリーソフトウェアです。
Copyright (c) 2026 The Stagewright developers</source>
        <translation>%1
Version %2

An editor for .zmk files.

Free software under the MIT licence.
Copyright (c) 2026 The Stagewright developers</translation>
    </message>
    <message>
        <source>使い方のページが見つかりません。

%1</source>
        <translation>The user guide was not found.

%1</translation>
    </message>
    <message>
        <source>使い方のページを開けませんでした。

%1</source>
        <translation>The user guide could not be opened.

%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>untitled</source>
        <translation>untitled</translation>
    </message>
    <message>
        <source>Zanmoku File(*.zmk)|*.ZMK;*.zmk</source>
        <translation>Zanmoku File (*.zmk)|*.ZMK;*.zmk</translation>
    </message>
    <message>
        <source>JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg</source>
        <translation>JPEG Image (*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg</translation>
    </message>
    <message>
        <source>File(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>New(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>Open(&amp;O)</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>Save(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>SaveAs(&amp;A)</source>
        <translation>Save &amp;As…</translation>
    </message>
    <message>
        <source>Quit(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Edit(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Undo(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>Redo(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>ステージ一覧</source>
        <translation>Stage list</translation>
    </message>
    <message>
        <source>ステージの設定</source>
        <translation>Edit Stage</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>ステージを上へ移動</source>
        <translation>Move Stage Up</translation>
    </message>
    <message>
        <source>ステージを下へ移動</source>
        <translation>Move Stage Down</translation>
    </message>
    <message>
        <source>ファイルの設定</source>
        <translation>File Settings</translation>
    </message>
    <message>
        <source>変更を保存しますか？</source>
        <translation>Do you want to save your changes?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存しない</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>前回保存されなかった作業があります。復元しますか？

%1
%2</source>
        <translation>Work from last time was not saved. Do you want to restore it?

%1
%2</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Do you really want to delete it?</translation>
    </message>
    <message>
        <source>最低２つ以上のステージが必要です。</source>
        <translation>At least two stages are needed.</translation>
    </message>
    <message>
        <source>次のファイルは追加できませんでした。
</source>
        <translation>The following files could not be added.
</translation>
    </message>
    <message>
        <source>
%1: %2</source>
        <translation>
%1: %2</translation>
    </message>
    <message>
        <source>このファイルは読めません。</source>
        <translation>This file cannot be read.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は開けません</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <source>保存用ファイルのオープンに失敗しました。</source>
        <translation>The file to save to could not be opened.</translation>
    </message>
    <message>
        <source>保存に失敗しました。</source>
        <translation>Saving failed.</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>グーチョキ工房</source>
        <translation>Stagewright</translation>
    </message>
    <message>
        <source>Stagewright</source>
        <translation>Stagewright</translation>
    </message>
    <message>
        <source>SWright</source>
        <translation>SWright</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>画像読み込みに必要なメモリが確保できません。</source>
        <translation>There is not enough memory to load the picture.</translation>
    </message>
    <message>
        <source>画像読み込み時に矛盾が発生しました。</source>
        <translation>The picture did not read consistently.</translation>
    </message>
    <message>
        <source>そのファイルは開けません。</source>
        <translation>That file cannot be opened.</translation>
    </message>
    <message>
        <source>JPEGファイルではありません。</source>
        <translation>This is not a JPEG file.</translation>
    </message>
    <message>
        <source>保存しましたが、フォルダーの内容をディスクに書き込めなかったため、停電などで失われるおそれがあります。
(%1)</source>
        <translation>The file was saved, but its folder could not be written to disk, so a power failure or the like may lose it.
(%1)</translation>
    </message>
    <message>
        <source>画像のサイズが異なります。</source>
        <translation>The picture sizes differ.</translation>
    </message>
    <message>
        <source>「%1」(U+%2) は Shift-JIS で保存できない文字なので入力できません。</source>
        <translation>“%1” (U+%2) cannot be entered: Shift-JIS cannot store this character.</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>ファイルを読み込んでいます</source>
        <translation>Reading the File</translation>
    </message>
    <message>
        <source>読み込みの進み具合</source>
        <translation>Reading progress</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>最近使ったファイル(&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>一覧を消去</source>
        <translation>Clear List</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>復元用のコピーを保存できません。
%1
(%2)</source>
        <translation>No recovery copy can be saved.
%1
(%2)</translation>
    </message>
    <message>
        <source>安全でない復元用のコピーがあったため、使わずに別名にしました。
%1</source>
        <translation>Recovery copies that were not safe were renamed instead of being used.
%1</translation>
    </message>
    <message>
        <source>復元用のコピーを保存できません。変更のたびに再び試みます。</source>
        <translation>No recovery copy can be kept. It will be tried again at every change.</translation>
    </message>
    <message>
        <source>復元用のコピーをまた保存できるようになりました。</source>
        <translation>Recovery copies are being kept again.</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>ファイル設定</source>
        <translation>File Settings</translation>
    </message>
    <message>
        <source>このファイルについてで表示するイメージ</source>
        <translation>Picture shown in “About this file”</translation>
    </message>
    <message>
        <source>JPEG-Image File(*.jpg)|*.jpg;*.JPG</source>
        <translation>JPEG Image File (*.jpg)|*.jpg;*.JPG</translation>
    </message>
    <message>
        <source>一回負けたら最初に戻る</source>
        <translation>Lose once: restart</translation>
    </message>
    <message>
        <source>一回負けたら一つ戻る</source>
        <translation>Lose once: step back</translation>
    </message>
    <message>
        <source>三回負けたら最初に戻る</source>
        <translation>Lose 3 times: restart</translation>
    </message>
    <message>
        <source>ファイル読み込み時に表示しない</source>
        <translation>Don&apos;t show on opening</translation>
    </message>
    <message>
        <source>ファイル読み込み時に表示する</source>
        <translation>Show on opening</translation>
    </message>
    <message>
        <source>メインウィンドウの右隣に表示</source>
        <translation>Show beside the main window</translation>
    </message>
    <message>
        <source>画面中央に表示</source>
        <translation>Show in the screen centre</translation>
    </message>
</context>
<context>
    <name>StageList</name>
    <message>
        <source>Stage%1</source>
        <translation>Stage %1</translation>
    </message>
</context>
<context>
    <name>StageWindow</name>
    <message>
        <source>アクションテキストの追加</source>
        <translation>Add Action Text</translation>
    </message>
    <message>
        <source>アクションテキストの編集</source>
        <translation>Edit Action Text</translation>
    </message>
    <message>
        <source>モザイクの編集</source>
        <translation>Edit Mosaic</translation>
    </message>
    <message>
        <source>テキストの編集</source>
        <translation>Edit Text</translation>
    </message>
    <message>
        <source>一つ前に移動</source>
        <translation>Bring Forward</translation>
    </message>
    <message>
        <source>最前面に移動</source>
        <translation>Bring to Front</translation>
    </message>
    <message>
        <source>一つ後ろに移動</source>
        <translation>Send Backward</translation>
    </message>
    <message>
        <source>最背面に移動</source>
        <translation>Send to Back</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Stage %1</source>
        <translation>Stage %1</translation>
    </message>
    <message>
        <source>編集モード</source>
        <translation>Editing Mode</translation>
    </message>
    <message>
        <source>モザイクだけ表示</source>
        <translation>Show mosaic only</translation>
    </message>
    <message>
        <source>モザイクペンの太さ</source>
        <translation>Mosaic pen size</translation>
    </message>
    <message>
        <source>モザイクペンの太さ:</source>
        <translation>Mosaic pen size:</translation>
    </message>
    <message>
        <source>モザイクペンの太さ:%1</source>
        <translation>Mosaic pen size: %1</translation>
    </message>
    <message>
        <source>このステージで表示するテキスト</source>
        <translation>Text shown on this stage</translation>
    </message>
    <message>
        <source>ステージの画像</source>
        <translation>Stage picture</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>モザイク</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>アクションテキストの移動</source>
        <translation>Move Action Text</translation>
    </message>
    <message>
        <source>アクションテキストの大きさ</source>
        <translation>Resize Action Text</translation>
    </message>
    <message>
        <source>ステージのテキスト</source>
        <translation>Stage Text</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直し</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>元に戻す: %1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>やり直し: %1</source>
        <translation>Redo: %1</translation>
    </message>
    <message>
        <source>位置: %1, %2</source>
        <translation>Position: %1, %2</translation>
    </message>
    <message>
        <source>&#x3000;矩形: 左 %1, 上 %2, 幅 %3, 高さ %4</source>
        <translation>   Rectangle: left %1, top %2, width %3, height %4</translation>
    </message>
    <message>
        <source>次のステージ</source>
        <translation>Next Stage</translation>
    </message>
    <message>
        <source>前のステージ</source>
        <translation>Previous Stage</translation>
    </message>
</context>
<context>
    <name>StartArguments</name>
    <message>
        <source>グーチョキ工房 (Stagewright): an editor for the .zmk data files of a rock-paper-scissors
picture game. FILE, when given, is opened at start as File &gt; Open does.</source>
        <translation>Stagewright: an editor for the .zmk data files of a rock-paper-scissors picture
game. FILE, when given, is opened at start as File &gt; Open does.</translation>
    </message>
    <message>
        <source>A .zmk project file.</source>
        <translation>A .zmk project file.</translation>
    </message>
    <message>
        <source>Try &apos;stagewright --help&apos;.</source>
        <translation>Try &apos;stagewright --help&apos;.</translation>
    </message>
    <message>
        <source>one file at a time, %1 given</source>
        <translation>one file at a time, %1 given</translation>
    </message>
</context>
<context>
    <name>Steps</name>
    <message>
        <source>ステージの追加</source>
        <translation>Add Stage</translation>
    </message>
    <message>
        <source>ステージの削除</source>
        <translation>Delete Stage</translation>
    </message>
    <message>
        <source>ステージの移動</source>
        <translation>Move Stage</translation>
    </message>
    <message>
        <source>ゲームルール</source>
        <translation>Game Rule</translation>
    </message>
    <message>
        <source>X指定</source>
        <translation>Adult</translation>
    </message>
    <message>
        <source>このファイルについてで表示するテキスト</source>
        <translation>Text shown in “About this file”</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>「このファイルについて」の表示タイミング</source>
        <translation>When “About this file” Shows</translation>
    </message>
    <message>
        <source>「このファイルについて」の表示位置</source>
        <translation>Where “About this file” Shows</translation>
    </message>
    <message>
        <source>イメージの読み込み</source>
        <translation>Load Picture</translation>
    </message>
    <message>
        <source>イメージのクリア</source>
        <translation>Clear Picture</translation>
    </message>
</context>
</TS>
