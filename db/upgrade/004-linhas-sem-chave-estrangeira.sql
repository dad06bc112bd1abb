-- Schema version 4: the rows of an imported quotation (items, terms, notes) carry no
-- foreign keys. A quotation of 16 MB holds up to two million of them, and a foreign key is
-- checked row by row (on PostgreSQL a trigger and a query per row and key, 90 % of the time
-- of storing such a quotation). The import service alone writes these tables and keeps what
-- the keys kept: it writes a quotation's rows in the transaction that writes or locks its
-- COTACAOFORN row, deletes them before it replaces them, never deletes a COTACAOFORN row,
-- and stores an item only when PRODMARCA, which keeps its own keys to PRODUTO and MARCA,
-- holds its product and brand. SQLite runs sqlite/upgrade/004-... instead.

ALTER TABLE ITCOTACAOFORN DROP CONSTRAINT FK_ITCOTACAOFORN_COTACAO;
ALTER TABLE ITCOTACAOFORN DROP CONSTRAINT FK_ITCOTACAOFORN_PRODUTO;
ALTER TABLE ITCOTACAOFORN DROP CONSTRAINT FK_ITCOTACAOFORN_MARCA;
ALTER TABLE PRAZOCOTACAO DROP CONSTRAINT FK_PRAZOCOTACAO_COTACAO;
ALTER TABLE OBSCOTACAO DROP CONSTRAINT FK_OBSCOTACAO_COTACAO;

INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (4, 'Linhas da cotacao sem chave estrangeira');
