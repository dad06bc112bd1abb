-- Functions of the purchasing database on PostgreSQL, run after the schema and after
-- every upgrade (each statement can run again). On SQLite the same functions are
-- registered on every connection by the client library.

-- NVLSTR(a, b): a when it is not null, else b.
CREATE OR REPLACE FUNCTION NVLSTR(a TEXT, b TEXT) RETURNS TEXT
  LANGUAGE SQL IMMUTABLE
  AS 'SELECT COALESCE(a, b)';

-- Numbers of the imported quotations (COTACAOFORN.NRCOTACAO, schema version 2); on
-- SQLite the row id gives them.
CREATE SEQUENCE IF NOT EXISTS SQ_COTACAOFORN;

-- Numbers of the requests for quotations (PEDIDOCOTACAO.NRPEDIDO, schema version 5).
CREATE SEQUENCE IF NOT EXISTS SQ_PEDIDOCOTACAO;

-- Numbers of the purchase orders (PEDIDOCOMPRA.NRPEDIDO); on SQLite the row id gives them.
CREATE SEQUENCE IF NOT EXISTS SQ_PEDIDOCOMPRA;

-- Numbers of the replaced versions of the quotations (COTACAOSUBST.NRSUBST, schema version 8).
CREATE SEQUENCE IF NOT EXISTS SQ_COTACAOSUBST;
