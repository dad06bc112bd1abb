-- Schema version 7: an imported quotation's rows mean again what every reader takes them to
-- mean. OBSCOTACAO holds one row per note, NRSEQ numbering the notes in the file's order
-- (version 4 joined consecutive notes into blocks of lines); the items, terms and notes carry
-- their foreign keys again, to COTACAOFORN and, for an item, to PRODUTO and MARCA, so that
-- a quotation or a product that rows refer to cannot be deleted. PostgreSQL's NUMERIC columns
-- held exact numbers all along. SQLite runs sqlite/upgrade/007-... instead. The rows that
-- would break a key are listed by check/007-... before anything changes.

-- A block of notes becomes a row per note, numbered from 1 within its quotation in the order
-- of the blocks and of the lines in each block.
CREATE TEMPORARY TABLE OBSCOTACAO_NOTAS AS
  SELECT o.NRCOTACAO, ROW_NUMBER() OVER (PARTITION BY o.NRCOTACAO ORDER BY o.NRSEQ, n.ORDEM) AS NRSEQ,
         n.NOTA AS DSOBSCOT
  FROM OBSCOTACAO o CROSS JOIN LATERAL regexp_split_to_table(o.DSOBSCOT, chr(10)) WITH ORDINALITY AS n (NOTA, ORDEM);
DELETE FROM OBSCOTACAO;
INSERT INTO OBSCOTACAO (NRCOTACAO, NRSEQ, DSOBSCOT) SELECT NRCOTACAO, NRSEQ, DSOBSCOT FROM OBSCOTACAO_NOTAS;
DROP TABLE OBSCOTACAO_NOTAS;

ALTER TABLE ITCOTACAOFORN ADD CONSTRAINT FK_ITCOTACAOFORN_COTACAO
  FOREIGN KEY (NRCOTACAO) REFERENCES COTACAOFORN (NRCOTACAO);
ALTER TABLE ITCOTACAOFORN ADD CONSTRAINT FK_ITCOTACAOFORN_PRODUTO
  FOREIGN KEY (CDARVPROD) REFERENCES PRODUTO (CDARVPROD);
ALTER TABLE ITCOTACAOFORN ADD CONSTRAINT FK_ITCOTACAOFORN_MARCA
  FOREIGN KEY (CDMARCA) REFERENCES MARCA (CDMARCA);
ALTER TABLE PRAZOCOTACAO ADD CONSTRAINT FK_PRAZOCOTACAO_COTACAO
  FOREIGN KEY (NRCOTACAO) REFERENCES COTACAOFORN (NRCOTACAO);
ALTER TABLE OBSCOTACAO ADD CONSTRAINT FK_OBSCOTACAO_COTACAO
  FOREIGN KEY (NRCOTACAO) REFERENCES COTACAOFORN (NRCOTACAO);

-- The delete of a product looks for its items through this index, not through the whole table.
CREATE INDEX IX_ITCOTACAOFORN_CDARVPROD ON ITCOTACAOFORN (CDARVPROD);

INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (7, 'Uma observacao por linha; chaves das linhas da cotacao');
